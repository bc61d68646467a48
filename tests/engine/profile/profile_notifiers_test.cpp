#include "engine/profile/profile_fixture.h"
#include "engine/profile/profiles_update_notifier.h"

#include "core/async/detached.h"
#include "core/widget/custom_toast.h"
#include "support/recording_haptics.h"
#include "support/refused_writes.h"
#include "support/shown_view.h"

#include <QFile>
#include <QCoroTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {
struct ProfileNotifiersTest : ::testing::Test, ProfileFixture {
    ProfileNotifiersTest() {
        container.provide<HapticFeedback>([this](AppContainer &) { return std::make_unique<RecordingHaptics>(&haptics); });
    }
    // A subscription on this machine, as a deep link (loopback addresses are no plain links).
    QString deepLink(const QByteArray &path) const {
        QUrlQuery query;
        query.addQueryItem("url", subscription(path));
        return "varcel://install-sub?" + query.toString(QUrl::FullyEncoded);
    }
    AddProfile &adder() {
        if (!addLease)
            addLease = container.lease<AddProfile>();
        return *addLease.as<AddProfile>();
    }
    ProfilesOverviewNotifier &overview() {
        if (!overviewLease)
            overviewLease = container.lease<ProfilesOverviewNotifier>();
        return *overviewLease.as<ProfilesOverviewNotifier>();
    }
    QStringList names() {
        QStringList out;
        for (const auto &p : all())
            out << p.name();
        return out;
    }

    QList<HapticFeedback::Impact> haptics;
    HolderLease addLease, overviewLease;
};
}  // namespace

// Links become the subscription profile, pasted content a local one; a taken name gets a digit;
// a second add while one runs is ignored.
TEST_F(ProfileNotifiersTest, AddsLinksAndContentAndIgnoresAnAddWhileOneRuns) {
    auto slow = LocalHttpServer::Reply{200, shareLinks(), {{"profile-title", "Plan"}}};
    slow.delayMs = 300;
    server.reply("/sub", slow);
    server.reply("/other", {200, shareLinks(), {}});

    runDetached(adder().run(deepLink("/sub")), "first add");
    EXPECT_TRUE(adder().loading());
    runTask(adder().run(deepLink("/other")));  // ignored
    ASSERT_TRUE(waitUntil([&] { return !adder().loading(); }));
    EXPECT_TRUE(adder().state().hasData()) << adder().state().toString().toStdString();
    EXPECT_EQ(server.hits("/other"), 0);
    EXPECT_EQ(row(kAutoProfileId)->name, "Plan");
    EXPECT_EQ(activeIds(), QStringList{kAutoProfileId});  // nothing was active

    runTask(adder().run("trojan://secret@t.example.com:443"));
    runTask(adder().run("trojan://other@t.example.com:443"));
    ASSERT_TRUE(adder().state().hasData()) << adder().state().toString().toStdString();
    const QStringList stored = names();
    EXPECT_TRUE(stored.contains("Trojan"));
    EXPECT_EQ(stored.filter(QRegularExpression("^Trojan[0-8]$")).size(), 1) << stored.join(",").toStdString();
    // "mark_new_profile_active" is true by default: the last one added is active.
    EXPECT_EQ(all().first().local() != nullptr, true);
}

// With no profile active, a new one is made active even when new profiles should not be.
TEST_F(ProfileNotifiersTest, ANewProfileBecomesActiveWhenNoneIs) {
    ASSERT_TRUE(container.get<Preferences>().markNewProfileActive().update(false));
    runTask(adder().run(QString::fromUtf8(shareLinks("A"))));
    EXPECT_EQ(all().size(), 1);
    EXPECT_TRUE(all().first().active());
    runTask(adder().run(QString::fromUtf8(shareLinks("B"))));
    EXPECT_EQ(all().size(), 2);
    EXPECT_EQ(activeIds().size(), 1);
    EXPECT_EQ(all().first().name(), "A") << names().join(",").toStdString();  // B was not marked
}

// A failed add shows as the holder's error and keeps the working subscription profile, its
// file and its mark.
TEST_F(ProfileNotifiersTest, AFailedAddKeepsTheWorkingSubscriptionProfile) {
    server.reply("/sub", {200, shareLinks(), {}});
    server.reply("/broken", {500, "down", {}});
    runTask(adder().run(deepLink("/sub")));
    ASSERT_TRUE(adder().state().hasData());
    const auto before = row(kAutoProfileId);
    const QByteArray config = configOf(kAutoProfileId);

    QSignalSpy failed(&adder(), &AddProfile::failed);
    runTask(adder().run(deepLink("/broken"), true, true));
    ASSERT_TRUE(adder().state().hasError());
    // The download's own failure, in the HTTP client's words; it leaves the holder for the
    // page shown to present as a dialog.
    EXPECT_EQ(adder().state().errorType(), "Bad Response") << adder().state().toString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), "Failed to Add Profile");
    EXPECT_TRUE(failed.at(0).at(1).toString().startsWith("Bad Response"));
    EXPECT_EQ(row(kAutoProfileId), before);
    EXPECT_EQ(configOf(kAutoProfileId), config);
    EXPECT_TRUE(logs->messages("AddProfile").contains("Failed to add profile  Disable all network connections"));

    runTask(adder().run("no profile at all"));
    ASSERT_TRUE(adder().state().hasError());
    EXPECT_EQ(row(kAutoProfileId), before);
    // The next add starts afresh from the error.
    runTask(adder().run(QString::fromUtf8(shareLinks())));
    EXPECT_TRUE(adder().state().hasData());
}

// Over a shown page, a link the adder does not fetch is an "Invalid URL" toast and any other
// failure the "Failed to Add Profile" dialog with the failure's own text.
TEST_F(ProfileNotifiersTest, AFailedAddShowsItsToastOrDialogOverTheShownPage) {
    AppContainer::setRoot(&container);
    const auto unroot = qScopeGuard([] { AppContainer::setRoot(nullptr); });
    {
        ShownView shown("import QtQuick\nimport Varcel\nItem { AddProfileFailures {} FailureHost {} }");
        auto &toasts = container.get<ToastOverlay>();

        EXPECT_FALSE(runTask(adder().addLink("ftp://example.com/sub", true, false)));
        ASSERT_TRUE(waitUntil([&] { return toasts.count() == 1; }));
        EXPECT_EQ(toasts.toastAt(0), CustomToast::error("Invalid URL"));

        server.reply("/broken", {500, "down", {}});
        runTask(adder().run(deepLink("/broken")));
        ASSERT_TRUE(adder().state().hasError());
        QObject *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QObject *o : shown.view.contentItem()->findChildren<QObject *>())
                if (o->inherits("QQuickDialog") && o->property("visible").toBool())
                    dialog = o;
            return dialog != nullptr;
        }));
        EXPECT_EQ(dialog->property("title").toString(), "Failed to Add Profile");
        EXPECT_TRUE(dialog->property("message").toString().startsWith("Bad Response"))
            << dialog->property("message").toString().toStdString();
        QTest::qWait(20);
        EXPECT_EQ(toasts.count(), 1);  // no toast for it
    }
}

// Selecting moves the one mark with a light tap; clearing the active profile leaves none;
// an unknown id fails and changes nothing.
TEST_F(ProfileNotifiersTest, TheOverviewListsSelectsAndClearsTheActiveProfile) {
    ASSERT_TRUE(runTask(repository().addByContent(QString::fromUtf8(shareLinks()), true, "A", QString("a"))));
    ASSERT_TRUE(runTask(repository().addByContent(QString::fromUtf8(shareLinks()), false, "B", QString("b"))));
    ASSERT_TRUE(waitUntil([&] { return overview().value().size() == 2; }));
    EXPECT_EQ(overview().value().first().id(), "a");  // the active one first

    ASSERT_TRUE(runTask(overview().selectActiveProfile("b")));
    ASSERT_TRUE(waitUntil([&] { return overview().value().first().id() == "b"; }));
    EXPECT_EQ(haptics, QList<HapticFeedback::Impact>{HapticFeedback::Impact::Light});
    auto &active = container.get<ActiveProfile>();
    ASSERT_TRUE(waitUntil([&] { return active.value() && active.value()->id() == "b"; }));

    EXPECT_FALSE(runTask(overview().selectActiveProfile("missing")));
    EXPECT_EQ(activeIds(), QStringList{"b"});
    EXPECT_TRUE(logs->messages("ProfilesOverviewNotifier").contains("failed to set [missing] as active profile"));

    ASSERT_TRUE(runTask(overview().setActiveProfile("b")));
    EXPECT_TRUE(activeIds().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return active.state().hasData() && !active.value(); }));
    EXPECT_EQ(haptics.size(), 2);  // clearing gives no tap
}

namespace {
struct UpdateWorkerTest : ProfileNotifiersTest {
    QDateTime now = QDateTime::currentDateTime();
    std::unique_ptr<ForegroundProfilesUpdateNotifier> worker(std::chrono::milliseconds interval = 1h) {
        return std::make_unique<ForegroundProfilesUpdateNotifier>(
            repository(), container.get<PreferencesStore>(), container.get<Preferences>().introCompleted(),
            container.get<TranslationsProvider>().translations(), [this] { return now; },
            PeriodicTaskScheduler::Options{"profiles update worker", interval, 5s, interval});
    }
    void stored(const QDateTime &at) {
        container.get<PreferencesStore>().set(ForegroundProfilesUpdateNotifier::checkKey, at.toString(Qt::ISODateWithMs));
    }
    QDateTime check() {
        auto value = container.get<PreferencesStore>().get(ForegroundProfilesUpdateNotifier::checkKey);
        return value ? QDateTime::fromString(std::get<QString>(*value), Qt::ISODateWithMs) : QDateTime();
    }
};
}  // namespace

// Before the intro is completed no cycle runs; completing it starts one at once; a cycle right
// after another is "too soon" and still stores its time.
TEST_F(UpdateWorkerTest, RunsOnlyAfterTheIntroAndKeepsCyclesApart) {
    auto &intro = container.get<Preferences>().introCompleted();
    auto w = worker();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isScheduled());
    EXPECT_FALSE(check().isValid());
    EXPECT_TRUE(logs->messages("ForegroundProfilesUpdateNotifier").contains("intro in process, skipping"));

    ASSERT_TRUE(intro.update(true));
    EXPECT_TRUE(w->isScheduled());
    ASSERT_TRUE(waitUntil([&] { return check().isValid(); }));
    EXPECT_TRUE(logs->messages("ForegroundProfilesUpdateNotifier").contains("running, previous run: [null]"));

    const QDateTime fiveMinutesAgo = now.addSecs(-300);
    stored(fiveMinutesAgo);
    // The preferences file is not rewritten for the stamp: a later start writes nothing.
    const QString file = container.get<PreferencesStore>().path();
    const auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());
    runTask(w->updateProfiles());
    EXPECT_TRUE(logs->messages("ForegroundProfilesUpdateNotifier")
                    .contains(QString("too soon! previous run: [%1]").arg(fiveMinutesAgo.toString(Qt::ISODateWithMs))));
    EXPECT_EQ(check(), now);
    EXPECT_EQ(bytes(), before);
    ASSERT_TRUE(container.get<PreferencesStore>().flush());
    EXPECT_TRUE(bytes().contains(now.toString(Qt::ISODateWithMs).toUtf8()));
}

// Due subscriptions are refreshed and the others not; a failed refresh keeps the profile.
TEST_F(UpdateWorkerTest, RefreshesDueSubscriptionsAndKeepsThoseThatFail) {
    server.replies("/sub", {{200, shareLinks(), {{"profile-update-interval", "1"}, {"subscription-userinfo", "upload=1; download=1; total=9; expire=0"}}},
                            {200, shareLinks(), {{"subscription-userinfo", "upload=5; download=5; total=9; expire=0"}}},
                            {500, "down", {}}});
    ASSERT_TRUE(runTask(repository().addByUrl(subscription("/sub"), {}, false, true)));
    ASSERT_TRUE(runTask(repository().addByContent(QString::fromUtf8(shareLinks()), false, "Local", QString("local"))));
    auto w = worker();

    runTask(w->updateProfiles());  // the interval (1 h) has not passed
    EXPECT_EQ(server.hits("/sub"), 1);
    EXPECT_TRUE(w->state().isLoading());
    const auto skipped = logs->messages("ForegroundProfilesUpdateNotifier").filter("skipping profile [");
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(skipped.first().endsWith("] - interval: [1:00:00.000000]")) << skipped.first().toStdString();

    now = now.addSecs(2 * 3600);
    runTask(w->updateProfiles());
    EXPECT_EQ(server.hits("/sub"), 2);
    EXPECT_EQ(row(kAutoProfileId)->upload, 5);
    EXPECT_EQ(w->value(), (ProfileUpdateRecord{"sub", true}));

    now = now.addSecs(2 * 3600);
    const auto before = row(kAutoProfileId);
    runTask(w->updateProfiles());
    EXPECT_EQ(server.hits("/sub"), 3);
    EXPECT_EQ(w->value(), (ProfileUpdateRecord{"sub", false}));
    EXPECT_EQ(row(kAutoProfileId), before);
    EXPECT_TRUE(leftovers().isEmpty());
}

// An update interval of 0 hours refreshes the subscription every cycle.
TEST_F(UpdateWorkerTest, AZeroHourIntervalRefreshesEveryCycle) {
    server.reply("/sub", {200, shareLinks(), {{"profile-update-interval", "0"}}});
    ASSERT_TRUE(runTask(repository().addByUrl(subscription("/sub"), {}, false, true)));
    auto w = worker();
    for (int cycle = 1; cycle <= 2; ++cycle) {
        now = QDateTime::currentDateTime().addSecs(cycle * 2 * 3600);
        runTask(w->updateProfiles());
        EXPECT_EQ(server.hits("/sub"), 1 + cycle);
    }
}

// With the real timer every scheduled cycle runs: one that the coarse timer starts a little
// early is not "too soon".
TEST_F(UpdateWorkerTest, ScheduledCyclesAreNotTooSoon) {
    ASSERT_TRUE(container.get<Preferences>().introCompleted().update(true));
    ForegroundProfilesUpdateNotifier w(repository(), container.get<PreferencesStore>(),
                                       container.get<Preferences>().introCompleted(),
                                       container.get<TranslationsProvider>().translations(), {},
                                       {"profiles update worker", 2s, 5s, 2s});
    const auto cycles = [&] {
        const QStringList lines = logs->messages("ForegroundProfilesUpdateNotifier");
        return lines.filter("running, previous run: [").size() + lines.filter("too soon! previous run: [").size();
    };
    ASSERT_TRUE(waitUntil([&] { return cycles() >= 4; }, 15000));
    EXPECT_TRUE(logs->messages("ForegroundProfilesUpdateNotifier").filter("too soon!").isEmpty());
}

// The scheduler runs at once, then again an interval after each run ended.
TEST(PeriodicTaskScheduler, RunsAtOnceThenOnScheduleOneAtATime) {
    int runs = 0, concurrent = 0, most = 0;
    PeriodicTaskScheduler scheduler({"test", 50ms, 1s, 50ms}, [&]() -> QCoro::Task<void> {
        ++runs;
        most = std::max(most, ++concurrent);
        co_await QCoro::sleepFor(30ms);
        --concurrent;
        if (runs == 2)
            throw std::runtime_error("second run fails");
    });
    scheduler.start();
    EXPECT_EQ(runs, 1);
    ASSERT_TRUE(waitUntil([&] { return runs >= 4; }, 3000));
    scheduler.stop();
    const int stoppedAt = runs;
    QTest::qWait(200);
    EXPECT_LE(runs, stoppedAt + 1);
    EXPECT_EQ(most, 1);
}

// A disk that refuses the time of the check: the cycle still ends and keeps the time for this
// run; the write of it fails, says so and leaves the file as it was; a later write takes it.
TEST_F(UpdateWorkerTest, ACycleWhoseTimeCannotBeStoredStillEnds) {
    auto w = worker();
    all();  // the database is open before the disk fills
    auto &store = container.get<PreferencesStore>();
    const auto stampInFile = [&] { return PreferencesStore::open(store.path())->get(ForegroundProfilesUpdateNotifier::checkKey); };
    {
        RefusedWrites full;
        runTask(w->updateProfiles());
        EXPECT_FALSE(store.flush());
    }
    EXPECT_EQ(check(), now);
    EXPECT_FALSE(stampInFile());
    EXPECT_FALSE(logs->messages("preferences").filter("could not save the preferences").isEmpty());
    ASSERT_TRUE(store.set("other", true));
    EXPECT_TRUE(stampInFile());
}
