#include "providers.h"

#include "core/app_info/app_info_entity.h"
#include "core/container/app_container.h"
#include "core/directories/app_directories.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "features/config_option/config_options.h"
#include "features/log/log_repository.h"
#include "features/window/window_notifier.h"
#include "platform/secure_store.h"
#include "singbox/singbox_service.h"

void registerProviders(AppContainer &c) {
    c.provide<EnvironmentValue>([](AppContainer &) -> std::unique_ptr<EnvironmentValue> {
        throw std::logic_error("override environmentProvider");
    });
    c.provide<AppDirectories>([](AppContainer &) { return std::make_unique<AppDirectories>(AppDirectories::load()); });
    c.provide<AppInfoEntity>([](AppContainer &c) {
        return std::make_unique<AppInfoEntity>(AppInfoEntity::current(c.get<EnvironmentValue>().value));
    });
    c.provide<PreferencesStore>([](AppContainer &) {
        const Logger log(QStringLiteral("preferences"));
        log.debug(QStringLiteral("initializing preferences"));
        try {
            return PreferencesStore::open(PreferencesStore::defaultPath());
        } catch (const std::exception &e) {
            log.error(QStringLiteral("error initializing preferences"), QString::fromUtf8(e.what()));
            throw;
        }
    });
    c.provide<Preferences>([](AppContainer &c) {
        return std::make_unique<Preferences>(&c.get<PreferencesStore>(), c.get<EnvironmentValue>().value);
    });
    c.provide<ConfigOptions>([](AppContainer &c) {
        return std::make_unique<ConfigOptions>(&c.get<PreferencesStore>(), c.get<SecureStore>());
    });
    c.provide<LogRepository>([](AppContainer &c) {
        return std::make_unique<LogRepository>(LogPathResolver{c.get<AppDirectories>().workingDir});
    });
    c.provide<WindowNotifier>([](AppContainer &c) { return WindowNotifier::create(c); });
    c.provide<SingboxService>([](AppContainer &c) { return SingboxService::create(c); });
}
