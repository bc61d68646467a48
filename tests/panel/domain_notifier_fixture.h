#pragma once

// The bootstrap and the emergency route over real boundaries: the connection fixture (a
// SQLite file for profiles, the development core, a free mixed port) plus the panel's
// services over its preferences file, environment settings written to a file, and the
// fixture's local server serving bootstrap documents at "/doc".

#include "core/env/app_config.h"
#include "core/preferences/json_preferences.h"
#include "engine/connection/connection_fixture.h"
#include "panel/cache/cache_manager.h"
#include "panel/domain/domain_notifier.h"
#include "panel/emergency/emergency_notifier.h"
#include "panel/http/api_provider.h"
#include "panel/http/network_status.h"
#include "panel/panel_fixture.h"

#include <QFile>
#include <nlohmann/json.hpp>

using ojson = nlohmann::ordered_json;

// A document as the operator serves it: Base64 of its compact JSON.
inline QByteArray served(const ojson &document) { return QByteArray::fromStdString(document.dump()).toBase64(); }

struct DomainNotifierFixture : ConnectionFixture {
    // `emergency`: the text of "EMERGENCY_ENABLED", or nothing for a build without the key.
    explicit DomainNotifierFixture(std::optional<QString> emergency = QStringLiteral("true")) {
        container.provide<NetworkStatus>([this](AppContainer &) { return std::make_unique<FakeNetworkStatus>(offline); });
        container.get<PreferencesStore>().set(QStringLiteral("locale"), QStringLiteral("en"));
        container.get<JsonPreferences>().open(container.get<PreferencesStore>());
        registerDomainHolder(container);
        registerEmergencyHolder(container);
        setEnvironment(server.url(QStringLiteral("/doc")).toString(), emergency);
    }
    ~DomainNotifierFixture() { AppConfig::resetForTesting(); }

    void setEnvironment(const QString &documentUrl, const std::optional<QString> &emergency) {
        QByteArray text = "API_BASE_URL=" + documentUrl.toUtf8() +
                          "\nCODE_MOBILE_PAYMENT=mobile_payment\nCODE_REMOTE_DNS=remote_dns\n"
                          "CODE_DIRECT_DNS=direct_dns\nCODE_CONNECTION_TEST_URL=connection_test_url\n";
        if (emergency)
            text += "EMERGENCY_ENABLED=" + emergency->toUtf8() + "\n";
        loadEnvironment(dir, text);
    }

    CacheManager &cache() { return container.get<CacheManager>(); }
    ApiProvider &api() { return container.get<ApiProvider>(); }
    bool stored(const QString &key) { return container.get<PreferencesStore>().contains(key); }
    std::optional<bool> emergencyPreference() {
        return container.get<JsonPreferences>().getBool(QString::fromLatin1(EmergencyNotifier::kPreferenceKey));
    }

    // Leases the bootstrap holder (which starts a run) and waits for the run's end.
    DomainNotifier *startDomainNotifier() {
        bootstrapLease = container.lease<DomainNotifier>();
        DomainNotifier *notifier = bootstrapLease.as<DomainNotifier>();
        EXPECT_TRUE(waitUntil([&] { return !notifier->loading(); }));
        return notifier;
    }
    // Runs it again and waits for the end of that run.
    void rerun(DomainNotifier *notifier) {
        notifier->fetch();
        EXPECT_TRUE(waitUntil([&] { return !notifier->loading(); }));
    }
    EmergencyRoute *emergency() { return &container.get<EmergencyRoute>(); }
    // The profile of the route once the unawaited emergency step stored it.
    bool waitForSocksProfile(int ms = 10000) {
        return waitUntil([&] { return row(kSocksProfileId).has_value(); }, ms);
    }

    std::shared_ptr<bool> offline = std::make_shared<bool>(false);
    HolderLease bootstrapLease;
};
