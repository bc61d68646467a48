#include "generated_plugin_registrant.h"

#include "main_window.h"
#include "core/platform/plugin_registry.h"

#include <cstdio>

namespace {
void registerPlugin(PluginRegistry *registry, const char *name, void *hostObject) {
    if (PluginRegistrar *registrar = registry->registrarForPlugin(name))
        registrar->registerWithRegistrar(hostObject);
    else
        std::fprintf(stderr, "plug-in %s is not known to the app library\n", name);
}
}  // namespace

void RegisterGeneratedPlugins(PluginRegistry *registry, MainWindow *window) {
    // The order is fixed; plug-ins of features still to come take their places here.
    registerPlugin(registry, "WindowFramePlugin", window);          // 1 window frame
    registerPlugin(registry, "PackageInfoPlugin", nullptr);         // 6 package information
    registerPlugin(registry, "PathProviderPlugin", nullptr);        // 7 application directories
    registerPlugin(registry, "ProtocolHandlerPlugin", nullptr);     // 8 URL-scheme handler
    registerPlugin(registry, "SharedPreferencesPlugin", nullptr);   // 10 preferences store
    registerPlugin(registry, "WindowManagerPlugin", window);        // 14 window manager
}
