// Update checks against feeds on a local server, and the one new-version dialog.

#include "shell/app_update/app_update_notifier.h"
#include "shell/app_update/appcast.h"
#include "shell/app_update/new_version_dialog.h"
#include "shell/app_update/update_checker.h"
#include "support/async.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

QByteArray feed(const QList<std::pair<const char *, const char *>> &items) {
    QByteArray xml = R"(<?xml version="1.0"?><rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)";
    for (const auto &[version, url] : items)
        xml += QByteArray("<item><description>notes of ") + version + "</description><enclosure url=\"" + url +
               "\" sparkle:version=\"" + version + "\"/></item>";
    return xml + "</channel></rss>";
}

AppInfoEntity installed(const char *version, Release release = Release::general) {
    AppInfoEntity info;
    info.name = QStringLiteral("Varcel");
    info.version = QString::fromLatin1(version);
    info.buildNumber = QStringLiteral("1");
    info.release = release;
    return info;
}

// Records the addresses handed to the system's opener.
struct OpenedUrls : QObject {
    Q_OBJECT
public:
    OpenedUrls() {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedUrls() override {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

}  // namespace

// The newest item wins by its numbers; items without a readable version are passed over;
// a DOCTYPE (entity expansion), broken XML or no version at all is a failure.
TEST(Appcast, NewestReadableVersionWinsAndBadFeedsFail) {
    const auto best = readAppcast(feed({{"1.9", "https://a/9"}, {"1.10", "https://a/10"}, {"1.2", "https://a/2"}}));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->version, "1.10");
    EXPECT_EQ(best->url, "https://a/10");
    EXPECT_EQ(best->releaseNotes, "notes of 1.10");

    const auto skipped = readAppcast(feed({{"99999999999999999999", "x"}, {"1.2.3.4.5.6.7.8.9", "y"}, {"2.0", "z"}}));
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->version, "2.0");

    const QByteArray bad[] = {
        feed({{"99999999999999999999", "x"}}),
        feed({{"1.2.3.4.5.6.7.8.9", "x"}}),
        feed({{"", "x"}}),
        feed({{"-1", "x"}}),
        "<rss><channel><item>",
        R"(<?xml version="1.0"?><!DOCTYPE rss [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;">]><rss><channel><item><description>&b;</description><enclosure url="u" version="9.0"/></item></channel></rss>)",
        "",
    };
    for (const QByteArray &text : bad)
        EXPECT_FALSE(readAppcast(text)) << text.toStdString();
}

// Release notes of 2 MiB are cut when the feed is read, to a few KiB ending on a whole
// character: here every character is a surrogate pair, and the cut falls inside one.
TEST(Appcast, LongReleaseNotesAreCutOnACharacterBoundary) {
    const QString pair = QStringLiteral("\U0001F600");
    QString notes;
    notes.reserve(2 * 1024 * 1024);
    notes += u'x';  // puts every pair at an odd offset
    while (notes.size() < 2 * 1024 * 1024)
        notes += pair;
    const QByteArray xml = "<rss><channel><item><description>" + notes.toUtf8() +
                           "</description><enclosure url=\"https://a/\" version=\"2.0\"/></item></channel></rss>";
    const auto best = readAppcast(xml);
    ASSERT_TRUE(best);
    const QString &read = best->releaseNotes;
    EXPECT_LE(read.size(), AppcastItem::kMaxReleaseNotes);
    EXPECT_GT(read.size(), AppcastItem::kMaxReleaseNotes - 4);
    ASSERT_TRUE(read.endsWith(QChar(0x2026)));
    const QString kept = read.chopped(1);
    EXPECT_TRUE(notes.startsWith(kept));
    EXPECT_FALSE(kept.back().isHighSurrogate());
    EXPECT_TRUE(kept.back().isLowSurrogate());

    // Notes within the bound stay whole.
    const auto small = readAppcast(feed({{"2.0", "https://a/"}}));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->releaseNotes, "notes of 2.0");
}

// 100,000 items are read in one pass.
TEST(Appcast, ManyItemsAreReadQuickly) {
    QByteArray xml = "<rss><channel>";
    for (int i = 0; i < 100000; ++i)
        xml += "<item><enclosure url=\"https://a/\" version=\"1." + QByteArray::number(i) + "\"/></item>";
    xml += "</channel></rss>";
    QElapsedTimer watch;
    watch.start();
    const auto best = readAppcast(xml);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->version, "1.99999");
    EXPECT_LT(watch.elapsed(), 5000);
}

// Checks against a local server: a newer version is available (the feed's text and the
// installed version); an equal one is not; a 500, broken XML, a feed too large or a closed
// port fail, never "not available". A check reads the feed itself when none was read.
TEST(AppUpdateNotifier, CheckReadsTheFeedAndTellsFailuresApart) {
    LocalHttpServer server;
    server.reply("/newer", {200, feed({{"1.10.0", "https://example.com/get"}})});
    server.reply("/equal", {200, feed({{"1.9", "https://example.com/get"}})});
    server.reply("/error", {500, "oops"});
    server.reply("/broken", {200, "<rss><channel><item><enclosure"});
    server.reply("/huge", {200, QByteArray(16 * 1024 * 1024, ' ')});
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1/feed").arg(closedPort));

    const struct {
        QUrl url;
        AppUpdateState::Kind kind;
    } cases[] = {
        {server.url(QStringLiteral("/newer")), AppUpdateState::Kind::available},
        {server.url(QStringLiteral("/equal")), AppUpdateState::Kind::notAvailable},
        {server.url(QStringLiteral("/error")), AppUpdateState::Kind::failed},
        {server.url(QStringLiteral("/broken")), AppUpdateState::Kind::failed},
        {server.url(QStringLiteral("/huge")), AppUpdateState::Kind::failed},
        {closed, AppUpdateState::Kind::failed},
        // A build that names no feed (or one it would not read) has nothing to check.
        {QUrl(), AppUpdateState::Kind::disabled},
        {QUrl(QStringLiteral("file:///etc/feed.xml")), AppUpdateState::Kind::disabled},
    };
    for (const auto &c : cases) {
        NewVersionDialog dialog(nullptr);
        AppUpdateNotifier notifier(installed("1.9.0"), c.url, dialog);
        QList<AppUpdateState::Kind> seen;
        QObject::connect(&notifier, &AppUpdateNotifier::answered, [&] { seen << notifier.state().kind(); });
        const AppUpdateState state = runTask(notifier.checkForUpdates());
        EXPECT_EQ(state.kind(), c.kind) << c.url.toString().toStdString() << " " << state.toString().toStdString();
        EXPECT_EQ(seen.value(0), AppUpdateState::Kind::checking);
        EXPECT_EQ(seen.value(1), c.kind);
        EXPECT_EQ(notifier.checksAllowed(), c.kind != AppUpdateState::Kind::disabled) << c.url.toString().toStdString();
        if (c.kind == AppUpdateState::Kind::available) {
            ASSERT_TRUE(state.versionInfo());
            EXPECT_EQ(state.versionInfo()->version, "1.10.0");
            EXPECT_EQ(state.versionInfo()->buildNumber, "1.9.0");
            EXPECT_EQ(state.versionInfo()->url, "https://example.com/get");
            EXPECT_EQ(state.versionInfo()->flavor, Environment::prod);
        }
    }
}

// A googlePlay build checks nothing.
TEST(AppUpdateNotifier, GooglePlayBuildIsDisabled) {
    ScopedLogCapture logs;
    LocalHttpServer server;
    server.reply("/feed", {200, feed({{"9.0", "https://example.com/get"}})});
    NewVersionDialog dialog(nullptr);
    AppUpdateNotifier notifier(installed("1.0.0", Release::googlePlay), server.url(QStringLiteral("/feed")), dialog);
    EXPECT_EQ(runTask(notifier.checkForUpdates()), AppUpdateState::disabled());
    EXPECT_TRUE(logs->messages(QStringLiteral("AppUpdateNotifier"))
                    .contains(QStringLiteral("custom update checkers are not allowed for [googlePlay] release")));
    EXPECT_EQ(server.hits("/feed"), 0);
    EXPECT_FALSE(notifier.checksAllowed());
}

// The alert offers a newer version once per run, with its release notes; a new language
// reads the feed again but does not offer the same version twice.
TEST(AppUpdateNotifier, AlertOffersEachVersionOnce) {
    LocalHttpServer server;
    server.reply("/feed", {200, feed({{"2.0.0", "https://example.com/get"}})});
    NewVersionDialog dialog(nullptr);
    AppUpdateNotifier notifier(installed("1.0.0"), server.url(QStringLiteral("/feed")), dialog);
    notifier.startAlerts();
    ASSERT_TRUE(waitUntil([&] { return dialog.isOpen(); }));
    EXPECT_EQ(dialog.newVersion(), "2.0.0");
    EXPECT_TRUE(dialog.showReleaseNotes());
    EXPECT_EQ(dialog.releaseNotes(), "notes of 2.0.0");
    dialog.later();
    notifier.startAlerts();
    notifier.languageChanged();
    ASSERT_TRUE(waitUntil([&] { return server.hits("/feed") == 2; }));
    QTest::qWait(100);
    EXPECT_FALSE(dialog.isOpen());
}

// One dialog at a time: a second show only logs. Update Now opens an http(s) address once;
// an empty or a file address gives launchFailed, closes the dialog and opens nothing.
TEST(NewVersionDialog, SingleAndOpensOnlyWebAddresses) {
    ScopedLogCapture logs;
    OpenedUrls opened;
    NewVersionDialog dialog(nullptr);
    RemoteVersionEntity offered;
    offered.version = QStringLiteral("2.0.0");
    offered.url = QStringLiteral("https://example.com/get");
    EXPECT_TRUE(dialog.show(QStringLiteral("1.0.0 (1)"), offered, false));
    EXPECT_FALSE(dialog.show(QStringLiteral("1.0.0 (1)"), offered, false));
    EXPECT_EQ(logs->messages(QStringLiteral("NewVersionDialog")).count(QStringLiteral("new version dialog is already open")), 1);
    int failures = 0;
    QObject::connect(&dialog, &NewVersionDialog::launchFailed, [&] { ++failures; });
    dialog.updateNow();
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/get"))});
    EXPECT_EQ(failures, 0);

    for (const char *url : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
        offered.url = QString::fromLatin1(url);
        ASSERT_TRUE(dialog.show(QStringLiteral("1.0.0 (1)"), offered, false));
        dialog.updateNow();
        EXPECT_FALSE(dialog.isOpen());
    }
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(opened.urls.size(), 1);
}

#include "app_update_test.moc"
