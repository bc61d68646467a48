// The intro: the region and language picked from the time zone or an IP lookup over real HTTP,
// and the screen offscreen with its Start button and terms agreement.

#include "shell/intro/region_selector.h"

#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/widget/custom_toast.h"
#include "panel/panel_fixture.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"
#include "support/refused_writes.h"
#include "views/main_view_fixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// The process's time zone for one test; the zone of the device is read from TZ.
struct ScopedTimeZone {
    explicit ScopedTimeZone(const char *zone) : had(qEnvironmentVariableIsSet("TZ")), previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    bool had;
    QByteArray previous;
};

struct RegionFixture : PanelFixture {
    RegionFixture() { lookup.url = server.url(QStringLiteral("/geo")); }
    RegionSelector selector() {
        return RegionSelector(container.get<Preferences>(), container.get<LocalePreferences>(), lookup);
    }
    void preset(Region region, AppLocale locale) {
        ASSERT_TRUE(container.get<Preferences>().region().update(region));
        ASSERT_TRUE(container.get<LocalePreferences>().changeLocale(locale));
    }
    Region region() { return container.get<Preferences>().region().value(); }
    AppLocale locale() { return container.get<LocalePreferences>().locale(); }

    LocalHttpServer server;
    // Short waits, so that the fault cases end quickly; the bounds are what is tested.
    RegionSelector::Lookup lookup{{}, std::chrono::milliseconds(500), HttpRetryPolicy{{std::chrono::milliseconds(50)}},
                                  std::chrono::milliseconds(2500), 64 * 1024};
};

const QString kTimeZoneWarning = QStringLiteral("Could not get the local country code based on timezone");
const QString kLookupWarning = QStringLiteral("Could not get the local country code from ip");

}  // namespace

// A Chinese zone gives China and Chinese and a German one the rest and English, both without a
// lookup; a zone without a country asks the IP service. The service's failures change
// nothing: a status still failing after the retries is logged with its status, anything else
// (a body too large, one that stalls, one that is no JSON object) with the lookup warning,
// within the client's bounds. The lookup's log never holds the answer's body.
TEST(RegionSelection, TimeZoneThenIpLookup) {
    const QByteArray big = "{\"country_code\":\"cn\",\"pad\":\"" + QByteArray(1 << 20, 'x') + "\"}";
    const struct {
        const char *name;
        const char *zone;
        std::optional<LocalHttpServer::Reply> reply;  // none: the service is never asked
        Region region;
        AppLocale locale;
        QString warning;  // the last warning, empty when none
    } cases[] = {
        {"Shanghai", "Asia/Shanghai", std::nullopt, Region::cn, AppLocale::zhCn, {}},
        {"Berlin", "Europe/Berlin", std::nullopt, Region::other, AppLocale::en, {}},
        {"UTC, the service says cn", "UTC", LocalHttpServer::Reply{200, R"({"ip":"203.0.113.9","country_code":"cn"})"},
         Region::cn, AppLocale::zhCn, {}},
        {"UTC, no country code", "UTC", LocalHttpServer::Reply{200, "{}"}, Region::other, AppLocale::en, {}},
        {"UTC, 500", "UTC", LocalHttpServer::Reply{500, "oops"}, Region::cn, AppLocale::zhCn,
         QStringLiteral("Request failed with status: 500")},
        {"UTC, 429", "UTC", LocalHttpServer::Reply{429, "slow down"}, Region::cn, AppLocale::zhCn,
         QStringLiteral("Request failed with status: 429")},
        {"UTC, 1 MiB", "UTC", LocalHttpServer::Reply{200, big}, Region::cn, AppLocale::zhCn, kLookupWarning},
        {"UTC, stalls", "UTC", LocalHttpServer::Reply{200, R"({"country_code":"us"})", {}, 0, false, 5}, Region::cn,
         AppLocale::zhCn, kLookupWarning},
        {"UTC, not an object", "UTC", LocalHttpServer::Reply{200, "[\"cn\"]"}, Region::cn, AppLocale::zhCn, kLookupWarning},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTimeZone zone(c.zone);
        RegionFixture f;
        // The opposite of what a success would choose, to see that a failure keeps it.
        f.preset(c.region == Region::cn ? Region::other : Region::cn, c.locale == AppLocale::zhCn ? AppLocale::en : AppLocale::zhCn);
        if (!c.warning.isEmpty())
            f.preset(c.region, c.locale);
        if (c.reply)
            f.server.reply("/geo", *c.reply);
        RegionSelector selector = f.selector();
        QElapsedTimer clock;
        clock.start();
        runTask(selector.autoSelectRegion());
        EXPECT_LT(clock.elapsed(), 4000);
        EXPECT_EQ(f.region(), c.region);
        EXPECT_EQ(f.locale(), c.locale);
        EXPECT_EQ(f.server.hits("/geo") > 0, c.reply.has_value());
        const QStringList lines = f.logs->messages(QStringLiteral("IntroPage"));
        EXPECT_EQ(lines.contains(kTimeZoneWarning), c.reply.has_value());
        EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("Auto Region selection finished!"));
        if (c.warning.isEmpty()) {
            EXPECT_FALSE(lines.contains(kLookupWarning));
        } else {
            EXPECT_EQ(lines.value(lines.size() - 2), c.warning);
        }
        for (const auto &record : f.logs->records)
            EXPECT_FALSE(record.message.contains(QStringLiteral("203.0.113.9"))) << record.message.toStdString();
    }
}

// No lookup address: the warning, and no request anywhere.
TEST(RegionSelection, NoLookupAddressOnlyWarns) {
    ScopedTimeZone zone("UTC");
    RegionFixture f;
    f.lookup.url = QUrl();
    RegionSelector selector = f.selector();
    runTask(selector.autoSelectRegion());
    EXPECT_TRUE(f.logs->messages(QStringLiteral("IntroPage")).contains(kLookupWarning));
    EXPECT_EQ(f.server.requests().size(), 0u);
    EXPECT_EQ(RegionSelector::getRegionLocale(QStringLiteral("cN")), (RegionLocale{Region::cn, AppLocale::zhCn}));
    EXPECT_EQ(RegionSelector::getRegionLocale(QStringLiteral("TW")), (RegionLocale{Region::other, AppLocale::en}));
}

namespace {

// The intro screen of a signed-in user, the device in a country outside China.
struct IntroFixture : MainViewFixture {
    IntroFixture() {
        container.provide<RegionSelector>([](AppContainer &c) {
            return std::make_unique<RegionSelector>(c.get<Preferences>(), c.get<LocalePreferences>(), RegionSelector::Lookup{},
                                                    [] { return std::optional<QString>(QStringLiteral("DE")); });
        });
        signIn(false);
        load();
    }
    QSignalSpy writes{&container.get<PreferencesStore>(), &PreferencesStore::changed};
};

}  // namespace

// Start without the agreement shows the terms toast and stores nothing; with it, two quick
// presses complete the intro once and open the home screen. The agreement line reads as one
// line with its two links.
TEST(IntroPage, StartNeedsTheAgreementAndCompletesOnce) {
    IntroFixture f;
    ASSERT_EQ(f.router().location(), "/intro");
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "introPage"; }));
    QTest::qWait(100);
    f.writes.clear();
    auto &toasts = f.container.get<ToastOverlay>();
    f.click(f.one("introStartButton"));
    ASSERT_TRUE(waitUntil([&] { return toasts.count() == 1; }));
    EXPECT_EQ(toasts.toastAt(0),
              CustomToast::error(QStringLiteral("Please Check to Confirm You've Read and Agreed to the Terms")));
    EXPECT_EQ(f.writes.count(), 0);
    EXPECT_FALSE(f.container.get<Preferences>().introCompleted().value());
    EXPECT_EQ(f.router().location(), "/intro");
    EXPECT_EQ(f.textOf("agreementText"), QStringLiteral("I Have Read and Agree toT&Cs and Privacy Policy"));

    f.click(f.one("agreementCheckbox"));
    QQuickItem *start = f.one("introStartButton");
    QMetaObject::invokeMethod(start, "clicked");
    QMetaObject::invokeMethod(start, "clicked");
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
    EXPECT_EQ(f.router().location(), "/index");
    EXPECT_TRUE(f.container.get<Preferences>().introCompleted().value());
    int introWrites = 0;
    for (const auto &args : f.writes)
        introWrites += args.at(0).toString() == QStringLiteral("intro_completed");
    EXPECT_EQ(introWrites, 1);
    EXPECT_EQ(toasts.count(), 1);
}

// A disk that refuses to record the completed intro: Start ends in an error toast that says so
// and comes back; the intro stays. Once the disk takes writes again, Start completes it.
TEST(IntroPage, AStartThatCannotBeStoredIsShownAndGivesStartBack) {
    IntroFixture f;
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "introPage"; }));
    auto &toasts = f.container.get<ToastOverlay>();
    f.click(f.one("agreementCheckbox"));
    {
        RefusedWrites refused;
        f.click(f.one("introStartButton"));
        ASSERT_TRUE(waitUntil([&] { return toasts.count() == 1; }));
    }
    EXPECT_EQ(toasts.toastAt(0), CustomToast::error(QStringLiteral(
                                     "The setting could not be saved. Check the free disk space and press Start again.")));
    EXPECT_FALSE(f.container.get<Preferences>().introCompleted().value());
    EXPECT_EQ(f.router().location(), "/intro");
    EXPECT_TRUE(waitUntil([&] { return f.one("introProgress") == nullptr; }));
    EXPECT_TRUE(f.one("introStartButton")->isEnabled());

    f.click(f.one("introStartButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
    EXPECT_TRUE(f.container.get<Preferences>().introCompleted().value());
}
