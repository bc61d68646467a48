// From a tap to Connected, and a reconnect (restart) back to Connected, through the
// development core; prints the medians of 20 runs each. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_connection
#include "features/connection/connection_fixture.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    constexpr int kRuns = 20;
    using Kind = ConnectionStatus::Kind;
    std::vector<double> connects, reconnects;
    {
        ConnectionFixture f;
        f.addDirectProfile();
        f.waitFor(Kind::disconnected);
        auto &connection = f.connection();
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer watch;
            watch.start();
            connection.toggle();
            if (!f.waitFor(Kind::connected))
                return 1;
            connects.push_back(watch.nsecsElapsed() / 1e6);
            connection.toggle();
            if (!f.waitFor(Kind::disconnected))
                return 1;
        }
        if (!f.connectNow())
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
    std::printf("tap to Connected: median %.2f ms over %d runs\n", median(connects), kRuns);
    std::printf("reconnect to Connected: median %.2f ms over %d runs\n", median(reconnects), kRuns);
    return 0;
}
