#include "core/utils/event_stream.h"
#include "core/singbox/ffi/native_port.h"
#include "support/async.h"

#include "core_port_api.h"

#include <gtest/gtest.h>
#include <thread>

TEST(NativePortTest, PostsFromOtherThreadsArriveInOrderAndWaitForTheListener) {
    ReceivePort port(QStringLiteral("test"));
    const CorePortApi *api = ReceivePort::portApi();
    ASSERT_EQ(api->version, CORE_PORT_API_VERSION);
    ASSERT_EQ(api->size, sizeof(CorePortApi));

    std::thread core([&] {
        for (int i = 0; i < 200; ++i)
            api->post(port.id(), QByteArray::number(i).constData());
    });
    core.join();
    QCoreApplication::processEvents();  // delivered with no listener yet: kept

    QList<int> received;
    port.listen([&](const QByteArray &m) { received << m.toInt(); });
    EXPECT_EQ(received.size(), 200);
    std::thread more([&] { api->post(port.id(), "200"); });
    more.join();
    ASSERT_TRUE(waitUntil([&] { return received.size() == 201; }));
    for (int i = 0; i < received.size(); ++i)
        ASSERT_EQ(received[i], i);

    // Closed: posts are refused and what was queued is dropped.
    api->post(port.id(), "late");
    port.close();
    EXPECT_EQ(api->post(port.id(), "later"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 201);
    EXPECT_EQ(api->post(987654321, "nowhere"), 0);
    EXPECT_EQ(api->post(port.id(), nullptr), 0);
}

TEST(EventStreamTest, ReplayHooksAndCancelDuringDelivery) {
    int firstListens = 0, lastCancels = 0;
    auto stream = EventStream<int>::replaying(0, {[&] { ++firstListens; }, [&] { ++lastCancels; }});
    QList<int> a, b;
    QStringList errors;
    auto subA = stream.listen([&](int v) { a << v; }, [&](const QString &e) { errors << e; });
    EXPECT_EQ(a, QList<int>{0});
    stream.addError(QStringLiteral("bad"));
    auto subB = stream.listen([&](int v) { b << v; }, [&](const QString &e) { errors << e; });
    EXPECT_EQ(errors, (QStringList{QStringLiteral("bad"), QStringLiteral("bad")}));  // the latest event is the error
    // A listener that cancels a later one during delivery: the later one gets nothing more.
    QList<int> c;
    StreamSubscription subC;
    auto canceller = stream.listen([&](int) { subC.cancel(); });
    subC = stream.listen([&](int v) { c << v; });
    stream.add(1);
    EXPECT_EQ(a, (QList<int>{0, 1}));
    EXPECT_EQ(b, QList<int>{1});
    EXPECT_TRUE(c.isEmpty());
    subB.cancel();
    EXPECT_EQ(firstListens, 1);
    subA.cancel();
    EXPECT_EQ(lastCancels, 0);
    canceller.cancel();
    EXPECT_EQ(lastCancels, 1);
}

// A mapped stream lives while listened to, even when nobody keeps the stream object, and is
// gone once its last listener leaves (the source then has no listener either).
TEST(EventStreamTest, AMappedStreamLivesWhileListenedTo) {
    EventStream<int> source;
    QList<QString> seen;
    std::weak_ptr<void> handle;
    StreamSubscription subscription;
    {
        auto mapped = mapStream<QString>(source, [](int v) { return QString::number(v * 2); });
        handle = mapped.weakHandle();
        subscription = mapped.listen([&](const QString &v) { seen << v; }, [&](const QString &e) { seen << "error " + e; });
    }
    source.add(1);
    source.addError("boom");
    EXPECT_EQ(seen, (QList<QString>{"2", "error boom"}));
    EXPECT_FALSE(handle.expired());
    EXPECT_EQ(source.listenerCount(), 1);
    subscription.cancel();
    EXPECT_TRUE(handle.expired());
    EXPECT_EQ(source.listenerCount(), 0);
    auto unheard = mapStream<QString>(source, [](int v) { return QString::number(v); });
    handle = unheard.weakHandle();
    unheard = EventStream<QString>();
    EXPECT_TRUE(handle.expired());  // never listened to: nothing holds it
}
