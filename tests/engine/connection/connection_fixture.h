#pragma once

// The connection over the development core: the profile fixture's container plus the
// option set, the geo assets in the working folder, the core's status port open, a free
// mixed port and a crash reporter that records what it would send.

#include "engine/config_option/config_option_notifier.h"
#include "engine/config_option/config_options.h"
#include "engine/connection/connection_notifier.h"
#include "engine/connection/connection_repository.h"
#include "engine/geo_asset/geo_asset_repository.h"
#include "engine/profile/profile_fixture.h"
#include "core/platform/secure_store.h"
#include "providers.h"
#include "support/recording_crash_reporter.h"

#include <QTcpServer>

inline int freeLocalPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct ConnectionFixture : ProfileFixture {
    explicit ConnectionFixture(QString userAgent = QStringLiteral("test-agent")) : ProfileFixture(std::move(userAgent)) {
        container.provide<SecureStore>([](AppContainer &) { return std::make_unique<InMemorySecureStore>(); });
        container.provide<CrashReporter>([this](AppContainer &) {
            auto made = std::make_unique<RecordingCrashReporter>();
            reporter = made.get();
            return made;
        });
        container.provide<ConnectionPlatformSource>([this](AppContainer &) {
            return std::make_unique<ConnectionPlatformSourceImpl>([this] { return effectiveUserId; });
        });
        // As start-up wires it: downloads through the mixed port while connected.
        routeDownloadsThroughTheConnection(container);
        EXPECT_TRUE(runTask(container.get<GeoAssetRepository>().init()));
        container.get<SingboxService>().init();
        mixedPort = freeLocalPort();
        EXPECT_TRUE(options().mixedPort.update(mixedPort));
        container.get<CrashReporter>().start(CrashReporterOptions{});
    }
    // Leaves the core stopped for the next test (the core is one per process).
    ~ConnectionFixture() {
        if (!container.has<ConnectionNotifier>())
            return;
        if (connection().status() && connection().status()->kind() == ConnectionStatus::Kind::disconnected)
            return;
        runTask(container.get<SingboxService>().stop());
        waitFor(ConnectionStatus::Kind::disconnected, 3000);
    }

    ConfigOptions &options() { return container.get<ConfigOptions>(); }
    ConnectionNotifier &connection() { return container.get<ConnectionNotifier>(); }
    ConnectionRepository &repository() { return container.get<ConnectionRepository>(); }

    // A local profile from share links, made active; answers its id.
    QString addActive(const QString &links, const QString &name) {
        EXPECT_TRUE(runTask(ProfileFixture::repository().addByContent(links, true, name)));
        for (const auto &p : all())
            if (p.name() == name)
                return p.id();
        return {};
    }
    QString addDirectProfile(const QString &name = QStringLiteral("Direct")) {
        return addActive(QStringLiteral(R"({"outbounds":[{"type":"direct","tag":"direct-out"}]})"), name);
    }
    bool waitFor(ConnectionStatus::Kind kind, int ms = 5000) {
        return waitUntil([&] { return connection().status() && connection().status()->kind() == kind; }, ms);
    }
    // Bounded generously: a core start on a busy machine can take seconds. The tap comes once
    // the button can take it: a tap while the connection is still being read is ignored, as
    // the home button shows it busy then.
    bool connectNow() {
        if (!waitUntil([&] { return !connection().state().isLoading() && connection().status() &&
                                    connection().status()->kind() == ConnectionStatus::Kind::disconnected; },
                       5000))
            return false;
        connection().toggle();
        return waitFor(ConnectionStatus::Kind::connected, 15000);
    }
    int calls(const std::string &name) const { return int(core.trace(name).size()); }

    unsigned effectiveUserId = 0;
    int mixedPort = 0;
    RecordingCrashReporter *reporter = nullptr;
};
