/*
 * Builds a complete app container for panel tests, with its outer edges replaced: preferences in a
 * temporary folder, secrets in memory, a network that a flag switches off and a local HTTP server
 * as the panel. The constructor registers the app's providers, puts the test's own in place, fixes
 * the language and then stores the server's address in the cache, from where requests find it.
 * Tests script the server, work through the container and read the captured logs.
 */
#pragma once

#include "core/container/app_container.h"
#include "core/env/app_config.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/json_preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/router/app_router.h"
#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/http/api_provider.h"
#include "panel/http/network_status.h"
#include "core/platform/secure_store.h"
#include "providers.h"
#include "support/async.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Makes `text` the build's environment settings: written to ".env" in `dir` and loaded.
inline void loadEnvironment(const QTemporaryDir &dir, const QByteArray &text) {
    const QString path = dir.filePath(QStringLiteral(".env"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    // Closing writes the buffered bytes to disk; loading before that could read an empty or
    // partial file. The reset then drops the settings of an earlier test.
    file.close();
    AppConfig::resetForTesting();
    AppConfig::loadEnvironmentVariables(path);
}

// The machine's network as a test sets it.
class FakeNetworkStatus : public NetworkStatus {
public:
    explicit FakeNetworkStatus(std::shared_ptr<bool> offline) : m_offline(std::move(offline)) {}
    bool isDisconnected() const override { return *m_offline; }

private:
    // The flag is shared with the fixture, so a test that changes it later switches the network
    // for an object that already exists.
    std::shared_ptr<bool> m_offline;
};

// A secure store that is unreachable: every operation fails.
class UnreachableSecureStore : public SecureStore {
public:
    QCoro::Task<Result<std::optional<QString>, QString>> read(QString) override {
        co_return failure(QStringLiteral("no secret service"));
    }
    QCoro::Task<Result<void, QString>> write(QString, QString) override { co_return failure(QStringLiteral("no secret service")); }
    QCoro::Task<Result<void, QString>> remove(QString) override { co_return failure(QStringLiteral("no secret service")); }
};

// The real container over a preferences file in a temporary folder, the in-memory secure
// store, a switchable network and a local panel whose address is the stored base address.
struct PanelFixture {
    explicit PanelFixture(std::unique_ptr<SecureStore> secrets = std::make_unique<InMemorySecureStore>()) {
        // The app's own registrations go in first, so that the test's entries below come after
        // them and take their place.
        registerProviders(container);
        container.provideInstance(std::make_unique<EnvironmentValue>(EnvironmentValue{Environment::dev}));
        container.provide<PreferencesStore>([this](AppContainer &) { return PreferencesStore::open(prefsPath()); });
        // The plain pointer has to be taken before the move, which leaves secrets empty. From then
        // on the container owns the store and this pointer is only a view of it.
        secureStore = secrets.get();
        container.provideInstance<SecureStore>(std::move(secrets));
        container.provide<NetworkStatus>([this](AppContainer &) { return std::make_unique<FakeNetworkStatus>(offline); });
        // The language is fixed before the preferences are opened, because tests compare messages
        // with English texts.
        container.get<PreferencesStore>().set(QStringLiteral("locale"), QStringLiteral("en"));
        container.get<JsonPreferences>().open(container.get<PreferencesStore>());
        cache().setBaseUrl(server.url(QStringLiteral("/")).toString());
    }
    QString prefsPath() const { return dir.filePath(QStringLiteral("preferences.json")); }
    QByteArray prefsBytes() const {
        QFile file(prefsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    CacheManager &cache() { return container.get<CacheManager>(); }
    ApiProvider &api() { return container.get<ApiProvider>(); }
    AuthStateProvider &auth() { return container.get<AuthStateProvider>(); }
    // Gives null when the test passed in another kind of store, such as the unreachable one.
    InMemorySecureStore *memorySecrets() { return dynamic_cast<InMemorySecureStore *>(secureStore); }

    // Every log line and error text seen so far, in one text.
    QString allLogText() {
        QString out;
        for (const auto &r : logs->records)
            out += r.message + QLatin1Char('\n') + r.error.value_or(QString()) + QLatin1Char('\n');
        return out;
    }

    // Members are destroyed from the last to the first. The container therefore goes first, while
    // the folder, the server and the flag its factories refer to still exist, and the log capture
    // goes last and covers the whole teardown.
    ScopedLogCapture logs;
    QTemporaryDir dir;
    LocalHttpServer server;
    std::shared_ptr<bool> offline = std::make_shared<bool>(false);
    SecureStore *secureStore = nullptr;
    AppContainer container;
};

namespace panel_texts {
inline const QString notLoggedIn = QStringLiteral("User not logged in, please log in first.");
inline const QString network = QStringLiteral("Network request error, please check your connection.");
inline const QString illegal = QStringLiteral("Invalid request, please retry.");
inline const QString systemError = QStringLiteral("System exception, unable to proceed.");
}  // namespace panel_texts
