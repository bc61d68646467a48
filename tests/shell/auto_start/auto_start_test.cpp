// Start at login through an XDG autostart entry in a temporary configuration folder.

#include "shell/auto_start/auto_start_notifier.h"
#include "core/platform/launch_at_login.h"
#include "support/async.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// XDG_CONFIG_HOME in a temporary folder (the test mode of QStandardPaths would ignore it).
struct TempConfigHome {
    TempConfigHome() : before(qgetenv("XDG_CONFIG_HOME")) {
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    }
    ~TempConfigHome() {
        qputenv("XDG_CONFIG_HOME", before);
        QStandardPaths::setTestModeEnabled(true);
    }
    QString entry() const { return dir.path() + QStringLiteral("/autostart/Varcel.desktop"); }
    QTemporaryDir dir;
    QByteArray before;
};

std::unique_ptr<AutoStartNotifier> notifier() {
    return std::make_unique<AutoStartNotifier>(LaunchAtLogin::create(), QStringLiteral("Varcel"),
                                               QCoreApplication::applicationFilePath(), nullptr);
}

}  // namespace

// First start: disabled. The switch writes the entry (Exec the running program), a later start
// reads it as enabled, and off removes it.
TEST(AutoStartNotifier, SwitchWritesAndRemovesTheEntryAndStartsReadIt) {
    TempConfigHome home;
    ScopedLogCapture logs;
    auto first = notifier();
    ASSERT_TRUE(first->build());
    EXPECT_FALSE(first->enabled());
    EXPECT_TRUE(logs->messages(QStringLiteral("AutoStartNotifier")).contains(QStringLiteral("auto start is [Disabled]")));

    first->setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return first->toggle()->status() == MutationTracker::State::Success; }));
    EXPECT_TRUE(first->enabled());
    QFile file(home.entry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\"\n")))
        << text.toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(QCoreApplication::applicationFilePath()));

    auto second = notifier();
    ASSERT_TRUE(second->build());
    EXPECT_TRUE(second->enabled());
    EXPECT_TRUE(logs->messages(QStringLiteral("AutoStartNotifier")).contains(QStringLiteral("auto start is [Enabled]")));

    ASSERT_TRUE(runTask(second->disable()));
    EXPECT_FALSE(second->enabled());
    EXPECT_FALSE(QFile::exists(home.entry()));
}

// An autostart folder that cannot be made (a file stands in its place): the switch stays off
// and the failure leaves as `failed`.
TEST(AutoStartNotifier, UnwritableFolderLeavesItOffAndReportsTheFailure) {
    TempConfigHome home;
    QFile blocker(home.dir.path() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto holder = notifier();
    ASSERT_TRUE(holder->build());
    QString message;
    QObject::connect(holder.get(), &AutoStartNotifier::failed, [&](const QString &, const QString &m) { message = m; });
    holder->setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return !message.isEmpty(); }));
    EXPECT_FALSE(holder->enabled());
    EXPECT_EQ(holder->toggle()->status(), MutationTracker::State::Fail);
}

// The Exec value by the desktop-entry rules; a path with a line break cannot be written.
TEST(XdgLaunchAtLogin, ExecValueQuotesAndEscapes) {
    const struct {
        const char *path;
        const char *exec;
    } cases[] = {
        {"/opt/varcel/VarcelVPN", R"("/opt/varcel/VarcelVPN")"},
        {"/home/a b/Varcel VPN", R"("/home/a b/Varcel VPN")"},
        {R"(/tmp/q"uote)", R"("/tmp/q\\"uote")"},
        {"/tmp/$HOME`x`", R"("/tmp/\\$HOME\\`x\\`")"},
        {R"(/tmp/back\slash)", R"("/tmp/back\\\\slash")"},
        {"/tmp/100%", R"("/tmp/100%%")"},
    };
    for (const auto &c : cases) {
        const auto exec = XdgLaunchAtLogin::execValue(QString::fromUtf8(c.path));
        ASSERT_TRUE(exec) << c.path;
        EXPECT_EQ(*exec, QString::fromUtf8(c.exec)) << c.path;
    }
    EXPECT_FALSE(XdgLaunchAtLogin::execValue(QStringLiteral("/tmp/a\nb")));
    EXPECT_FALSE(XdgLaunchAtLogin::execValue(QString()));
}
