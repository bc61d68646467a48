#pragma once

// The boundary between the host program and the app library. The host loads the library at
// run time, registers its platform plug-ins through the registry in a fixed order, then
// calls the entry point. Only plain C entry points and abstract classes cross it.

#if defined(_WIN32)
#define VARCEL_APP_EXPORT __declspec(dllexport)
#else
#define VARCEL_APP_EXPORT __attribute__((visibility("default")))
#endif

class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    // `hostObject` is what the host owns for this plug-in (the main window for the window
    // frame and window manager); null for plug-ins the app implements alone.
    virtual void registerWithRegistrar(void *hostObject) = 0;
};

class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    // Null for a name the app does not know.
    virtual PluginRegistrar *registrarForPlugin(const char *name) = 0;
};

extern "C" {
using VarcelPluginRegistryFn = PluginRegistry *(*)();
using VarcelMainFn = void (*)();
VARCEL_APP_EXPORT PluginRegistry *varcelPluginRegistry();
// Runs the start-up sequence on the event loop; returns at once.
VARCEL_APP_EXPORT void varcelMain();
}
