#include "engine/profile/profile_fixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {
using Headers = LocalHttpServer::Headers;
using Reply = LocalHttpServer::Reply;

LocalHttpServer::Reply subscriptionReply(Headers headers = {}, QByteArray body = shareLinks()) {
    return {200, std::move(body), std::move(headers)};
}

Headers fullHeaders(const QByteArray &title = "My Plan") {
    return {{"profile-title", "base64:" + title.toBase64()},
            {"subscription-userinfo", "upload=10; download=20; total=1000; expire=4102444800"},
            {"profile-update-interval", "12"},
            {"support-url", "https://example.com/support"},
            {"profile-web-page-url", "https://example.com/panel"}};
}

struct ProfileRepositoryTest : ::testing::Test, ProfileFixture {
    Result<void, ProfileFailure> addUrl(const QString &url, bool force = false, bool active = true) {
        return runTask(repository().addByUrl(url, {}, force, active));
    }
    Result<void, ProfileFailure> addContent(const QByteArray &content, bool active, const QString &name,
                                            std::optional<QString> id = std::nullopt) {
        return runTask(repository().addByContent(QString::fromUtf8(content), active, name, id));
    }
    // Warnings of the repository with this text.
    std::vector<LogRecord> warnings(const QString &message) const {
        std::vector<LogRecord> found;
        for (const auto &r : logs.capture->records)
            if (r.level == LogLevel::Warning && r.loggerName == "ProfileRepositoryImpl" && r.message == message)
                found.push_back(r);
        return found;
    }
    // The database refuses every change of an existing profile row while this is on.
    void refuseRowEdits(bool on) {
        auto done = container.get<AppDatabase>().execute(
            on ? "CREATE TRIGGER refuse_edits BEFORE UPDATE ON profile_entries BEGIN SELECT RAISE(ABORT, 'refused'); END"
               : "DROP TRIGGER refuse_edits");
        ASSERT_TRUE(done);
    }
};
}  // namespace

// A subscription with every header: each column of the row, the core's configuration, and
// no temporary file left.
TEST_F(ProfileRepositoryTest, AddsASubscriptionWithItsHeadersAsTheSubscriptionProfile) {
    server.reply("/sub", subscriptionReply(fullHeaders()));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(addUrl(subscription("/sub") + "?token=secret"));

    const auto stored = row(kAutoProfileId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, ProfileType::remote);
    EXPECT_TRUE(stored->active);
    EXPECT_EQ(stored->name, "My Plan");
    EXPECT_EQ(stored->url, subscription("/sub") + "?token=secret");
    EXPECT_GE(stored->lastUpdate, before);
    EXPECT_EQ(stored->updateInterval, std::chrono::microseconds(12h));
    EXPECT_EQ(stored->upload, 10);
    EXPECT_EQ(stored->download, 20);
    EXPECT_EQ(stored->total, 1000);
    EXPECT_EQ(stored->expire, QDateTime::fromSecsSinceEpoch(4102444800));
    EXPECT_EQ(stored->webPageUrl, "https://example.com/panel");
    EXPECT_EQ(stored->supportUrl, "https://example.com/support");

    const auto config = QJsonDocument::fromJson(configOf(kAutoProfileId)).object();
    EXPECT_TRUE(config.contains("outbounds")) << configOf(kAutoProfileId).left(200).toStdString();
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();
    EXPECT_FALSE(logs->messages().join("\n").contains("secret"));
}

// Few headers: the body's first comment lines complete them; without any, the name comes
// from the link's last piece and there is no subscription info.
TEST_F(ProfileRepositoryTest, ReadsHeaderLinesFromTheBodyAndNamesBareSubscriptionsByTheirLink) {
    server.reply("/few.yaml", subscriptionReply({{"profile-title", "Few"}},
                                                "#comment\n//Subscription-Userinfo: upload=1; download=2; total=3; expire=0\n"
                                                "#profile-update-interval: 24\n" + shareLinks()));
    ASSERT_TRUE(addUrl(subscription("/few.yaml")));
    auto stored = row(kAutoProfileId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Few");
    EXPECT_EQ(stored->updateInterval, std::chrono::microseconds(24h));
    EXPECT_EQ(stored->total, 3);
    EXPECT_EQ(stored->expire, QDateTime::fromSecsSinceEpoch(SubscriptionInfo::kNoExpirySeconds));

    ASSERT_TRUE(runTask(repository().deleteById(kAutoProfileId)));
    server.reply("/plain.yaml", subscriptionReply());
    ASSERT_TRUE(addUrl(subscription("/plain.yaml") + "?token=abc"));
    stored = row(kAutoProfileId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "plain");
    EXPECT_EQ(stored->updateInterval, std::nullopt);
    EXPECT_EQ(stored->total, std::nullopt);
}

// Each malformed answer fails the add and the refresh: the stored row and configuration stay
// as they were, and no temporary or staged file is left.
TEST_F(ProfileRepositoryTest, AMalformedOrRefusedDownloadChangesNothingStored) {
    server.reply("/good", subscriptionReply(fullHeaders()));
    ASSERT_TRUE(addUrl(subscription("/good")));
    const auto goodRow = row(kAutoProfileId);
    const QByteArray goodConfig = configOf(kAutoProfileId);
    ASSERT_FALSE(goodConfig.isEmpty());

    const std::vector<std::pair<QByteArray, LocalHttpServer::Reply>> cases{
        {"/bad-title", subscriptionReply({{"profile-title", "base64:%%%"}}, shareLinks("Other"))},
        {"/bad-interval", subscriptionReply({{"profile-update-interval", "1.5"}}, shareLinks("Other"))},
        {"/bad-userinfo", subscriptionReply({{"subscription-userinfo", "upload=1; download"}}, shareLinks("Other"))},
        {"/not-text", subscriptionReply({}, QByteArray("\xff\xfe\x00\x01", 4))},
        {"/refused", subscriptionReply(fullHeaders(), "this is no profile")},
        {"/missing", {404, "gone", {}}},
    };
    for (const auto &[path, reply] : cases) {
        server.reply(path, reply);
        for (bool refresh : {false, true}) {
            const QString warning = refresh ? "error updating profile" : "error adding profile by url";
            const size_t warned = warnings(warning).size();
            RemoteProfileEntity changed = remote();
            changed.url = subscription(path) + "?token=secret";
            const auto result = refresh ? runTask(repository().updateSubscription(changed)) : addUrl(changed.url, true);
            EXPECT_FALSE(result) << path.toStdString();
            EXPECT_EQ(row(kAutoProfileId), goodRow) << path.toStdString();
            EXPECT_EQ(configOf(kAutoProfileId), goodConfig) << path.toStdString();
            EXPECT_TRUE(leftovers().isEmpty()) << path.toStdString();
            // Download and header failures are warned about with their error; the core's
            // refusal is no unexpected error.
            const auto now = warnings(warning);
            ASSERT_EQ(now.size(), warned + (path == "/refused" ? 0 : 1)) << path.toStdString() << " " << refresh;
            if (path != "/refused") {
                EXPECT_FALSE(now.back().error.value_or("").isEmpty()) << path.toStdString();
                EXPECT_FALSE(now.back().error.value_or("").contains("secret")) << path.toStdString();
            }
        }
    }
    const auto refused = addUrl(subscription("/refused"), true);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().as<ProfileInvalidConfigFailure>());
}

// A row the database refuses leaves the profile's file as it was, for a refresh and for
// content; a file that cannot take its place puts the row back as it was.
TEST_F(ProfileRepositoryTest, TheFileIsReplacedOnlyAfterItsRow) {
    server.replies("/sub", {subscriptionReply(fullHeaders()),
                            subscriptionReply({{"subscription-userinfo", "upload=99; download=1; total=1000; expire=0"}},
                                              shareLinks("Other"))});
    ASSERT_TRUE(addUrl(subscription("/sub")));
    ASSERT_TRUE(addContent(shareLinks(), false, "Local", "local"));
    const auto subRow = row(kAutoProfileId), localRow = row("local");
    const QByteArray subConfig = configOf(kAutoProfileId), localConfig = configOf("local");

    refuseRowEdits(true);
    EXPECT_FALSE(runTask(repository().updateSubscription(remote())));
    EXPECT_FALSE(addUrl(subscription("/sub"), true));
    EXPECT_FALSE(addContent(shareLinks("Osaka"), false, "Local again", "local"));
    refuseRowEdits(false);
    EXPECT_EQ(row(kAutoProfileId), subRow);
    EXPECT_EQ(configOf(kAutoProfileId), subConfig);
    EXPECT_EQ(row("local"), localRow);
    EXPECT_EQ(configOf("local"), localConfig);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(",").toStdString();

    // A folder where the file goes: the rename fails after the row was written.
    ASSERT_TRUE(QFile::remove(paths().file(kAutoProfileId)));
    ASSERT_TRUE(QDir().mkpath(paths().file(kAutoProfileId) + "/in-the-way"));
    EXPECT_FALSE(runTask(repository().updateSubscription(remote())));
    EXPECT_EQ(row(kAutoProfileId), subRow);
    ASSERT_TRUE(QDir().mkpath(paths().file("blocked") + "/in-the-way"));
    EXPECT_FALSE(addContent(shareLinks(), true, "Blocked", "blocked"));
    EXPECT_FALSE(row("blocked"));
    EXPECT_EQ(activeIds(), QStringList{kAutoProfileId});
}

// An expiry given in milliseconds and hostile usage figures: the add goes on and stores what
// the database can hold.
TEST_F(ProfileRepositoryTest, StoresOddSubscriptionFiguresItCanRead) {
    const QDateTime noExpiry = QDateTime::fromSecsSinceEpoch(SubscriptionInfo::kNoExpirySeconds);
    struct Case {
        QByteArray userinfo;
        std::optional<qint64> download;
        std::optional<QDateTime> expire;
    };
    const std::vector<Case> cases{
        {"upload=1; download=2; total=9; expire=1735689600000", 2, QDateTime::fromMSecsSinceEpoch(1735689600000)},
        {"upload=1; download=2; total=9; expire=253402300799", 2, QDateTime::fromSecsSinceEpoch(253402300799)},
        {"upload=1; download=2; total=9; expire=99999999999999999", 2, noExpiry},
        {"upload=1; download=2; total=9; expire=-1", 2, noExpiry},
        {"upload=1; download=-9223372036854775808; total=9; expire=4", std::nullopt, std::nullopt},
        {"upload=1; download=123456789012345678901234; total=9; expire=4", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        server.reply("/odd", subscriptionReply({{"subscription-userinfo", c.userinfo}}));
        ASSERT_TRUE(addUrl(subscription("/odd"), true)) << c.userinfo.toStdString();
        const auto stored = row(kAutoProfileId);
        EXPECT_EQ(stored->download, c.download) << c.userinfo.toStdString();
        EXPECT_EQ(stored->expire, c.expire) << c.userinfo.toStdString();
    }
}

// A refresh leaves the active mark as the row has it when the refresh writes it: a profile
// the user chose during the download stays chosen.
TEST_F(ProfileRepositoryTest, ARefreshKeepsTheActiveMarkChosenDuringItsDownload) {
    HeldReplies sub(server, "/sub", 1, subscriptionReply(fullHeaders()));
    ASSERT_TRUE(addUrl(subscription("/sub")));
    ASSERT_TRUE(addContent(shareLinks(), false, "Route", kSocksProfileId));
    const RemoteProfileEntity snapshot = remote();  // active, as the update worker read it
    ASSERT_TRUE(snapshot.active);

    auto refreshed = std::make_shared<TaskOutcome<Result<void, ProfileFailure>>>();
    collectOutcome<Result<void, ProfileFailure>>([&] { return repository().updateSubscription(snapshot); }, refreshed);
    ASSERT_TRUE(waitUntil([&] { return sub.held.size() == 1; }));
    ASSERT_TRUE(runTask(repository().setAsActive(kSocksProfileId)));
    sub.release();
    ASSERT_TRUE(waitUntil([&] { return refreshed->done; }));
    ASSERT_TRUE(*refreshed->value);
    EXPECT_EQ(activeIds(), QStringList{kSocksProfileId});
    EXPECT_EQ(server.hits("/sub"), 2);
}

// The same link and mark download nothing; a forced update refreshes the usage and keeps the
// name; another link is downloaded and stored as the profile's link.
TEST_F(ProfileRepositoryTest, AddingALinkAgainDownloadsOnlyWhenSomethingChanged) {
    server.replies("/sub", {subscriptionReply(fullHeaders("First")),
                            subscriptionReply({{"profile-title", "Renamed"},
                                               {"subscription-userinfo", "upload=99; download=1; total=1000; expire=0"}})});
    ASSERT_TRUE(addUrl(subscription("/sub")));
    ASSERT_TRUE(addUrl(subscription("/sub")));
    EXPECT_EQ(server.hits("/sub"), 1);
    EXPECT_TRUE(logs->messages("ProfileRepositoryImpl").contains("no changes, skipping update"));

    ASSERT_TRUE(addUrl(subscription("/sub"), true));
    EXPECT_EQ(server.hits("/sub"), 2);
    auto stored = row(kAutoProfileId);
    EXPECT_EQ(stored->name, "First");
    EXPECT_EQ(stored->upload, 99);
    EXPECT_EQ(stored->updateInterval, std::chrono::microseconds(12h));  // kept from the first add

    server.reply("/other", subscriptionReply());
    ASSERT_TRUE(addUrl(subscription("/other"), false, true));
    EXPECT_EQ(server.hits("/other"), 1);
    EXPECT_EQ(row(kAutoProfileId)->url, subscription("/other"));
    // Not marking it active downloads the new link too, and keeps the mark.
    server.reply("/third", subscriptionReply());
    ASSERT_TRUE(addUrl(subscription("/third"), false, false));
    EXPECT_EQ(server.hits("/third"), 1);
    EXPECT_EQ(row(kAutoProfileId)->url, subscription("/third"));
    EXPECT_EQ(all().size(), 1);
}

// Content: share links (plain or Base64) and a core configuration become local profiles; a
// second add under an id overwrites it; refused content leaves nothing.
TEST_F(ProfileRepositoryTest, AddsContentAsLocalProfilesAndRefusesWhatTheCoreRefuses) {
    ASSERT_TRUE(addContent(shareLinks(), true, "Plain", "plain"));
    ASSERT_TRUE(addContent(shareLinks().toBase64(), false, "Encoded", "encoded"));
    ASSERT_TRUE(addContent(R"({"outbounds":[{"type":"direct","tag":"direct-out"}]})", false, "Json"));
    const auto list = all();
    ASSERT_EQ(list.size(), 3);
    for (const auto &p : list) {
        ASSERT_TRUE(p.local()) << p.toString().toStdString();
        EXPECT_TRUE(QFile::exists(paths().file(p.id()))) << p.toString().toStdString();
    }
    EXPECT_EQ(activeIds(), QStringList{"plain"});

    ASSERT_TRUE(addContent(shareLinks("Osaka"), false, "Plain again", "plain"));
    EXPECT_EQ(row("plain")->name, "Plain again");
    EXPECT_TRUE(activeIds().isEmpty());

    const auto refused = addContent("not a profile", true, "Bad", "bad");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().as<ProfileInvalidConfigFailure>());
    EXPECT_FALSE(row("bad"));
    EXPECT_FALSE(QFile::exists(paths().file("bad")));
    EXPECT_TRUE(leftovers().isEmpty());

    // An id that would name a file elsewhere is refused before anything is written.
    for (const QString id : {"../escape", "a/b", "..", ""}) {
        EXPECT_FALSE(addContent(shareLinks(), true, "Evil", id)) << id.toStdString();
        EXPECT_FALSE(runTask(repository().deleteById(id))) << id.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("escape.json")));
}

// At most one active profile; an unknown id changes no mark; deleting removes row and file,
// and a missing file fails with the row gone.
TEST_F(ProfileRepositoryTest, ActivatesDeletesAndWatchesProfiles) {
    ASSERT_TRUE(addContent(shareLinks(), true, "A", "a"));
    ASSERT_TRUE(addContent(shareLinks(), true, "B", "b"));
    EXPECT_EQ(activeIds(), QStringList{"b"});

    QList<std::optional<QString>> seen;
    auto watching = repository().watchActiveProfile().listen([&](const auto &active) {
        ASSERT_TRUE(active);
        seen << (*active ? std::optional((*active)->id()) : std::nullopt);
    });
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen.last(), "b");

    ASSERT_TRUE(runTask(repository().setAsActive("a")));
    EXPECT_EQ(activeIds(), QStringList{"a"});
    ASSERT_TRUE(waitUntil([&] { return seen.last() == std::optional<QString>("a"); }));

    const auto missing = runTask(repository().setAsActive("nobody"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().isUnexpected());
    EXPECT_EQ(activeIds(), QStringList{"a"});

    ASSERT_TRUE(runTask(repository().setAsActive("a", false)));
    EXPECT_TRUE(activeIds().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return seen.last() == std::nullopt; }));

    ASSERT_TRUE(runTask(repository().deleteById("a")));
    EXPECT_FALSE(row("a"));
    EXPECT_FALSE(QFile::exists(paths().file("a")));
    ASSERT_TRUE(QFile::remove(paths().file("b")));
    EXPECT_FALSE(runTask(repository().deleteById("b")));
    EXPECT_FALSE(row("b"));

    const auto byName = runTask(repository().getByName("A"));
    ASSERT_TRUE(byName);
    EXPECT_FALSE(*byName);
    // A database that cannot answer is the unexpected case, not a throw.
    ASSERT_TRUE(container.get<AppDatabase>().execute("ALTER TABLE profile_entries RENAME TO profiles_gone"));
    const auto unreadable = runTask(repository().getByName("A"));
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(unreadable.error().isUnexpected()) << unreadable.error().toString().toStdString();
}

// Downloads run one at a time; a content import waits only for work on its own profile's
// files, so that a stalled subscription download never holds back the emergency route's profile.
TEST_F(ProfileRepositoryTest, DownloadsRunOneAtATimeAndAStalledOneHoldsBackNoOtherProfile) {
    using Outcome = TaskOutcome<Result<void, ProfileFailure>>;
    server.reply("/stalled", Reply{.stall = true});
    server.reply("/sub", subscriptionReply(fullHeaders()));
    HttpCancelToken token;
    auto stalled = std::make_shared<Outcome>();
    collectOutcome<Result<void, ProfileFailure>>(
        [&] { return repository().addByUrl(subscription("/stalled"), &token, false, true); }, stalled);
    ASSERT_TRUE(waitUntil([&] { return server.hits("/stalled") == 1; }));

    const auto socks = addContent(shareLinks("Emergency"), true, kSocksProfileId, kSocksProfileId);
    ASSERT_TRUE(socks) << socks.error().toString().toStdString();
    EXPECT_FALSE(stalled->done);
    EXPECT_EQ(activeIds(), QStringList{kSocksProfileId});

    auto next = std::make_shared<Outcome>();
    collectOutcome<Result<void, ProfileFailure>>(
        [&] { return repository().addByUrl(subscription("/sub"), {}, true, false); }, next);
    auto sameFiles = std::make_shared<Outcome>();
    collectOutcome<Result<void, ProfileFailure>>(
        [&] { return repository().addByContent(QString::fromUtf8(shareLinks()), false, "Local", kAutoProfileId); }, sameFiles);
    EXPECT_FALSE(waitUntil([&] { return next->done || sameFiles->done; }, 300));
    EXPECT_EQ(server.hits("/sub"), 0);

    token.cancel();
    ASSERT_TRUE(waitUntil([&] { return stalled->done && next->done && sameFiles->done; }));
    EXPECT_FALSE(*stalled->value);
    EXPECT_TRUE(*sameFiles->value);
    EXPECT_TRUE(*next->value);
    EXPECT_EQ(remote().name, "My Plan");
    EXPECT_EQ(activeIds(), QStringList{kSocksProfileId});
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

// A start removes what a run ended mid-download or mid-check left in "configs", keeps every
// profile and the subscription snapshot, and restricts the folder to its owner.
TEST_F(ProfileRepositoryTest, AStartRemovesLeftoverTemporaryFiles) {
    const QDir configs(paths().directory());
    const QStringList left = {"p.tmp.json", "p.new.json", "p.tmp.json.AbC123"};
    const QStringList kept = {"p.json", "base64_data.tmp.json", "web_online.html"};
    for (const QString &name : left + kept) {
        QFile file(configs.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("servers");
    }
    ASSERT_TRUE(QFile::setPermissions(configs.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(runTask(repository().init()));
    EXPECT_EQ(configs.entryList(QDir::Files, QDir::Name), (QStringList{"base64_data.tmp.json", "p.json", "web_online.html"}));
    EXPECT_EQ(QFileInfo(configs.path()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
