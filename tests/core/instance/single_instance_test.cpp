#include "core/instance/single_instance.h"
#include "support/async.h"

#include <QLocalSocket>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {
// A later start runs in its own process; here, its own thread, so the first one's loop can answer.
SingleInstance::Role claimElsewhere(const QString &base, const QByteArray &message, std::chrono::milliseconds timeout,
                                    std::chrono::milliseconds startWait = 10s) {
    auto role =
        std::async(std::launch::async, [=] { return SingleInstance::claim(base, message, timeout, startWait)->role(); });
    while (role.wait_for(0ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return role.get();
}

// A first start listening in a folder of its own, recording the messages it is handed.
class PrimaryInstance : public ::testing::Test {
protected:
    void SetUp() override {
        first = SingleInstance::claim(base, "show");
        ASSERT_EQ(first->role(), SingleInstance::Role::Primary);
        first->finishStarting(true);
        QObject::connect(first.get(), &SingleInstance::messageReceived, [this](const QByteArray &m) { received << m; });
    }
    QTemporaryDir dir;
    const QString base = dir.filePath("Varcel");
    std::unique_ptr<SingleInstance> first;
    QList<QByteArray> received;
};
}  // namespace

TEST_F(PrimaryInstance, ALaterStartHandsItsMessageToTheFirst) {
    EXPECT_TRUE(first->error().isEmpty());

    EXPECT_EQ(claimElsewhere(base, "show", 3s), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QByteArray>{"show"});

    // The socket is its owner's only.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(base + ".socket") & others);

    // Once the first is gone, the next start is the one client again (stale socket file and all).
    first.reset();
    EXPECT_EQ(SingleInstance::claim(base, "show")->role(), SingleInstance::Role::Primary);
}

TEST_F(PrimaryInstance, StalledAndOversizedPeersAreDroppedAndTheChannelKeepsWorking) {

    QLocalSocket silent, flood;
    silent.connectToServer(base + ".socket");
    flood.connectToServer(base + ".socket");
    ASSERT_TRUE(silent.waitForConnected(1000) && flood.waitForConnected(1000));
    flood.write(QByteArray(SingleInstance::kMaxMessage * 4, 'x'));
    ASSERT_TRUE(waitUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }, 3000));
    EXPECT_EQ(claimElsewhere(base, "show", 3s), SingleInstance::Role::HandedOver);  // served meanwhile
    ASSERT_TRUE(waitUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 4000));
    EXPECT_EQ(received, QList<QByteArray>{"show"});
}

TEST(SingleInstance, ALiveButSilentHolderIsAFailureNotAHang) {
    QTemporaryDir dir;
    const QString base = dir.filePath("Varcel");
    QLockFile held(base + ".lock");  // a client that holds the lock but never listens
    ASSERT_TRUE(held.tryLock(0));
    const auto started = std::chrono::steady_clock::now();
    auto later = SingleInstance::claim(base, "show", 300ms);
    EXPECT_EQ(later->role(), SingleInstance::Role::Failed);
    EXPECT_FALSE(later->error().isEmpty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST_F(PrimaryInstance, OneMessagePerConnectionAndOnlyAFewConnectionsAtATime) {

    QLocalSocket twice;
    twice.connectToServer(base + ".socket");
    ASSERT_TRUE(twice.waitForConnected(1000));
    twice.write("link varcel://a\nlink varcel://b\n");
    ASSERT_TRUE(waitUntil([&] { return twice.state() == QLocalSocket::UnconnectedState; }, 3000));
    EXPECT_EQ(received, QList<QByteArray>{"link varcel://a"});

    // Silent peers fill the open connections; one more is turned away at once.
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(base + ".socket");
        ASSERT_TRUE(silent.back()->waitForConnected(1000));
    }
    QTest::qWait(200);  // the listener takes them in
    QLocalSocket extra;
    extra.connectToServer(base + ".socket");
    ASSERT_TRUE(extra.waitForConnected(1000));
    EXPECT_TRUE(waitUntil([&] { return extra.state() == QLocalSocket::UnconnectedState; }, 1000));
    // Once the silent ones are dropped, later starts are served again.
    ASSERT_TRUE(waitUntil([&] { return silent.back()->state() == QLocalSocket::UnconnectedState; }, 4000));
    EXPECT_EQ(claimElsewhere(base, "show", 3s), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received.last(), "show");
}

// A later start that comes while the first is still starting is answered once start-up is
// over; a first that never finishes, or whose start failed, is not handed over to.
TEST(SingleInstance, ALaterStartWaitsForTheFirstToFinishStarting) {
    QTemporaryDir dir;
    const QString base = dir.filePath("Varcel");
    auto first = SingleInstance::claim(base, "show");
    ASSERT_EQ(first->role(), SingleInstance::Role::Primary);
    QList<QByteArray> received;
    QObject::connect(first.get(), &SingleInstance::messageReceived, [&](const QByteArray &m) { received << m; });

    auto later = std::async(std::launch::async, [=] { return SingleInstance::claim(base, "link varcel://a", 3s, 10s)->role(); });
    QTest::qWait(300);  // it reached the first, which is still starting
    EXPECT_NE(later.wait_for(0ms), std::future_status::ready);
    EXPECT_TRUE(received.isEmpty());
    first->finishStarting(true);
    while (later.wait_for(0ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(later.get(), SingleInstance::Role::HandedOver);
    EXPECT_EQ(received, QList<QByteArray>{"link varcel://a"});
}

TEST(SingleInstance, AFirstThatNeverFinishesStartingIsNotHandedOverTo) {
    QTemporaryDir dir;
    const QString base = dir.filePath("Varcel");
    auto first = SingleInstance::claim(base, "show");
    ASSERT_EQ(first->role(), SingleInstance::Role::Primary);
    QList<QByteArray> received;
    QObject::connect(first.get(), &SingleInstance::messageReceived, [&](const QByteArray &m) { received << m; });

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(claimElsewhere(base, "show", 3s, 300ms), SingleInstance::Role::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);

    // A failed start answers nobody, at once: the later start fails instead of waiting.
    first->finishStarting(false);
    const auto afterFailure = std::chrono::steady_clock::now();
    EXPECT_EQ(claimElsewhere(base, "show", 1s), SingleInstance::Role::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - afterFailure, 5s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
}

// Without XDG_RUNTIME_DIR the lock goes to the user's own in-memory folder when it is there,
// the user's and closed to others; anything else leaves Qt's choice.
TEST(SingleInstanceFolder, WithoutARuntimeVariableTheUsersOwnRunFolderIsTaken) {
    QTemporaryDir dir;
    const QString own = dir.filePath("own"), open = dir.filePath("open"), link = dir.filePath("link");
    ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::link(own, link));
    const QString qtChoice = SingleInstance::runtimeFolder("set", QString());
    const struct {
        QByteArray variable;
        QString folder;
        QString expected;
    } cases[] = {
        {"", own, own},
        {"", open, qtChoice},
        {"", link, qtChoice},
        {"", dir.filePath("missing"), qtChoice},
        {"", QString(), qtChoice},
        {"set", own, qtChoice},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.variable + " " + c.folder).toStdString());
        EXPECT_EQ(SingleInstance::runtimeFolder(c.variable, c.folder), c.expected);
    }
}
