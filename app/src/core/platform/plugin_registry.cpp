#include "core/platform/plugin_registry.h"

#include "core/platform/platform.h"
#include "core/platform/quick_window_frame.h"

#include <QHash>
#include <QQuickWindow>
#include <functional>
#include <memory>

namespace {

WindowFrame *g_windowFrame = nullptr;
QStringList g_registered;

class FunctionRegistrar : public PluginRegistrar {
public:
    FunctionRegistrar(QString name, std::function<void(void *)> action) : m_name(std::move(name)), m_action(std::move(action)) {}
    void registerWithRegistrar(void *hostObject) override {
        m_action(hostObject);
        Platform::recordRegistration(m_name);
    }

private:
    QString m_name;
    std::function<void(void *)> m_action;
};

class AppPluginRegistry : public PluginRegistry {
public:
    AppPluginRegistry() {
        add("WindowFramePlugin", [](void *host) {
            auto *window = static_cast<QQuickWindow *>(host);
            if (window && !g_windowFrame)
                g_windowFrame = new QuickWindowFrame(window, window);
        });
        // Standard directories, package information and the preferences store are served by
        // Qt itself on this system; registering them only records their place in the order.
        add("PackageInfoPlugin", [](void *) {});
        add("PathProviderPlugin", [](void *) {});
        // The URL-scheme handler needs nothing of the host: links come as arguments and over
        // the single-instance channel.
        add("ProtocolHandlerPlugin", [](void *) {});
        add("SharedPreferencesPlugin", [](void *) {});
        add("WindowManagerPlugin", [](void *) {});
    }
    PluginRegistrar *registrarForPlugin(const char *name) override {
        auto it = m_registrars.find(QString::fromUtf8(name));
        return it == m_registrars.end() ? nullptr : it->get();
    }

private:
    void add(const char *name, std::function<void(void *)> action) {
        const QString key = QString::fromUtf8(name);
        m_registrars.insert(key, std::make_shared<FunctionRegistrar>(key, std::move(action)));
    }
    QHash<QString, std::shared_ptr<FunctionRegistrar>> m_registrars;
};

}  // namespace

namespace Platform {
WindowFrame *windowFrame() { return g_windowFrame; }
void setWindowFrame(WindowFrame *frame) { g_windowFrame = frame; }
QStringList registeredPlugins() { return g_registered; }
void recordRegistration(const QString &name) { g_registered << name; }
}  // namespace Platform

PluginRegistry *varcelPluginRegistry() {
    static AppPluginRegistry registry;
    return &registry;
}
