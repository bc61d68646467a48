// One round trip through a core message port: a text posted on another thread (as the core
// does) until its listener runs on the UI event loop. Messages go one at a time; prints the
// median and the 99th percentile over 10,000 messages.
#include "core/singbox/ffi/native_port.h"

#include "core_port_api.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    constexpr int kMessages = 10000;
    using Clock = std::chrono::steady_clock;

    ReceivePort port(QStringLiteral("bench"));
    const CorePortApi *api = ReceivePort::portApi();
    std::vector<Clock::time_point> posted(kMessages);
    std::vector<double> micros;
    micros.reserve(kMessages);
    std::atomic<int> handled{-1};

    port.listen([&](const QByteArray &message) {
        const auto now = Clock::now();
        const int i = message.toInt();
        micros.push_back(std::chrono::duration<double, std::micro>(now - posted[i]).count());
        handled.store(i, std::memory_order_release);
        if (i == kMessages - 1)
            app.quit();
    });

    std::thread core;
    QTimer::singleShot(0, [&] {
        core = std::thread([&] {
            for (int i = 0; i < kMessages; ++i) {
                const QByteArray text = QByteArray::number(i);
                posted[i] = Clock::now();
                api->post(port.id(), text.constData());
                while (handled.load(std::memory_order_acquire) != i)
                    std::this_thread::yield();
            }
        });
    });
    app.exec();
    core.join();

    std::sort(micros.begin(), micros.end());
    const double median = micros[micros.size() / 2];
    const double p99 = micros[std::min(micros.size() - 1, size_t(micros.size() * 0.99))];
    std::printf("port round trip over %d messages: median %.1f us, p99 %.1f us\n", kMessages, median, p99);
    return 0;
}
