// From a tap to Connected, and a reconnect (restart) back to Connected, through the
// development core; prints the medians of 20 runs each. Then the same tap through a member
// the core hands to its v2ray child (the local panel's Shadowsocks server, with `v2ray`
// installed), whose start is part of the connect. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_connection
#include "engine/connection/connection_fixture.h"
#include "support/dev_panel.h"

#include <QApplication>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using Kind = ConnectionStatus::Kind;

// Taps to Connected and back `runs` times; the times to Connected, or nothing on a failure.
std::optional<std::vector<double>> tapsToConnected(ConnectionFixture &f, int runs, int waitMs) {
    std::vector<double> times;
    auto &connection = f.connection();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer watch;
        watch.start();
        connection.toggle();
        if (!f.waitFor(Kind::connected, waitMs))
            return std::nullopt;
        times.push_back(watch.nsecsElapsed() / 1e6);
        connection.toggle();
        if (!f.waitFor(Kind::disconnected, waitMs))
            return std::nullopt;
    }
    return times;
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    constexpr int kRuns = 20;
    std::vector<double> reconnects;
    std::optional<std::vector<double>> connects, throughV2ray;
    {
        ConnectionFixture f;
        f.addDirectProfile();
        f.waitFor(Kind::disconnected);
        auto &connection = f.connection();
        connects = tapsToConnected(f, kRuns, 5000);
        if (!connects || !f.connectNow())
            return 1;
        const auto profile = runTask(f.container.get<ActiveProfile>().first());
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer watch;
            watch.start();
            bool left = false;
            auto spy = QObject::connect(&connection, &ConnectionNotifier::changed, [&] { left = left || !connection.isConnected(); });
            runTask(connection.reconnect(profile));
            if (!waitUntil([&] { return left && connection.isConnected(); }))
                return 1;
            QObject::disconnect(spy);
            reconnects.push_back(watch.nsecsElapsed() / 1e6);
        }
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("v2ray")).isEmpty()) {
        DevPanel::Options options;
        options.servers = 0;
        options.v2ray = true;  // the Shadowsocks server first
        DevPanel panel(options);
        ConnectionFixture f;
        if (!runTask(f.ProfileFixture::repository().addByUrl(panel.subscribeUrl().toString(), {}, true, true)))
            return 1;
        f.waitFor(Kind::disconnected);
        throughV2ray = tapsToConnected(f, kRuns, 15000);
        if (!throughV2ray)
            return 1;
    }
    std::printf("tap to Connected: median %.2f ms over %d runs\n", median(*connects), kRuns);
    std::printf("reconnect to Connected: median %.2f ms over %d runs\n", median(reconnects), kRuns);
    if (throughV2ray)
        std::printf("tap to Connected through a v2ray-backed member: median %.2f ms over %d runs\n",
                    median(*throughV2ray), kRuns);
    else
        std::printf("tap to Connected through a v2ray-backed member: skipped, v2ray is not installed\n");
    return 0;
}
