#pragma once

class PluginRegistry;
class MainWindow;

// Registers the platform plug-ins with the app library, in their fixed order.
void RegisterGeneratedPlugins(PluginRegistry *registry, MainWindow *window);
