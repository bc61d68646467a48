/*
 * Checks how the interface language is picked, stored, announced and shown. The fixture gives
 * LocalePreferences a store in a temporary folder and a made-up device language, so results depend
 * neither on the user's settings nor on the machine. A choice made through changeLocale ends up in
 * the store's "locale" entry, and changed signals carry it to listeners and, in the last test, to
 * the bindings of a loaded QML view. Log records are caught in memory, so that a bad stored value
 * can be checked by the error it logs.
 */
#include "core/container/app_container.h"
#include "core/localization/locale_preferences.h"
#include "core/localization/translations_provider.h"
#include "core/logger/logger_controller.h"
#include "core/preferences/preferences_store.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "qml_modules.h"

namespace {

struct Records : LogPrinter {
    void onLog(const LogRecord &record) override { records.push_back(record); }
    std::vector<LogRecord> records;
};

class LocaleTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no case runs without its
    // folder.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        store = PreferencesStore::open(dir.filePath("preferences.json"));
        LoggerController::setConsolePrinterForTesting(logs);
    }
    // The printer is set through a static call and would outlast the fixture, so it is taken out
    // again for the tests that follow.
    void TearDown() override { LoggerController::setConsolePrinterForTesting(nullptr); }

    // Declared before the store, so it is destroyed after it: the store is gone before its folder
    // is deleted.
    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> store;
    std::shared_ptr<Records> logs = std::make_shared<Records>();
};

// With nothing stored this device gives English, so a switch to zhCn is a real change.
const DeviceLocale englishDevice{"en", "", "US"};

TEST_F(LocaleTest, StoredValuePicksTheLanguage) {
    const struct {
        const char *stored;
        AppLocale expected;
        bool logged;
    } cases[] = {
        {"zh", AppLocale::zhCn, false}, {"zhCn", AppLocale::zhCn, false}, {"en", AppLocale::en, false},
        {"fr", AppLocale::en, true},    {"EN", AppLocale::en, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // The rows share one recorder. Without this, "EN" would also count the error logged for
        // "fr" and see 2 instead of 1.
        logs->records.clear();
        ASSERT_TRUE(store->set("locale", QString::fromLatin1(c.stored)));
        // The device is Chinese, so English for "fr" and "EN" can only be the fallback for an
        // unknown value, not the device's language. "EN" also shows that case matters.
        LocalePreferences prefs(store.get(), DeviceLocale{"zh", "", "CN"});
        EXPECT_EQ(prefs.locale(), c.expected);
        const auto errors = std::count_if(logs->records.begin(), logs->records.end(),
                                          [](const LogRecord &r) { return r.level == LogLevel::Error; });
        EXPECT_EQ(errors, c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_EQ(logs->records.back().loggerName, "LocalePreferences");
            EXPECT_EQ(logs->records.back().message, QStringLiteral("error setting locale: [%1]").arg(c.stored));
            EXPECT_TRUE(logs->records.back().error.has_value());
        }
        EXPECT_EQ(std::get<QString>(*store->get("locale")), QString::fromLatin1(c.stored));  // left as stored
    }
}

TEST_F(LocaleTest, WithoutStoredValueTheDeviceLanguagePicksAndNothingIsStored) {
    // Any Chinese device gets zhCn here, Taiwan and Hong Kong included. "ug" with CN gets it
    // through the country, while "fa" with no country ends at English.
    const struct {
        DeviceLocale device;
        AppLocale expected;
    } cases[] = {
        {{"zh", "", "TW"}, AppLocale::zhCn}, {{"zh", "Hant", "HK"}, AppLocale::zhCn}, {{"en", "", "GB"}, AppLocale::en},
        {{"fr", "", "FR"}, AppLocale::en},   {{"ug", "", "CN"}, AppLocale::zhCn},     {{"fa", "", ""}, AppLocale::en},
        {{"en", "", ""}, AppLocale::en},     {{"zh", "", "CN"}, AppLocale::zhCn},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.device.languageCode + "_" + c.device.scriptCode + "_" + c.device.countryCode).toStdString());
        EXPECT_EQ(LocalePreferences(store.get(), c.device).locale(), c.expected);
    }
    // The guess must stay unsaved, or a later change of the device's language would no longer be
    // followed.
    EXPECT_FALSE(store->contains("locale"));
    // The platform's locale reaches the matching as codes, with a script only where named.
    EXPECT_EQ(AppLocaleUtils::findDeviceLocale(DeviceLocale::fromQLocale(QLocale("zh_TW"))), AppLocale::zhCn);
    EXPECT_EQ(DeviceLocale::fromQLocale(QLocale("sr_Latn_RS")).scriptCode, "Latn");
    EXPECT_EQ(DeviceLocale::fromQLocale(QLocale("en_GB")).countryCode, "GB");
}

TEST_F(LocaleTest, ChangeLocaleSwitchesTheTextsBeforeTheWriteAndStoresTheName) {
    LocalePreferences prefs(store.get(), englishDevice);
    TranslationsProvider provider(&prefs);
    EXPECT_EQ(qtTrId("tray.quit"), "Quit");
    // Stays empty if the signal never comes, so the check against false below fails both for a
    // missing signal and for a write that came first.
    std::optional<bool> storedWhenSwitched;
    QObject::connect(&provider, &TranslationsProvider::changed, [&] {
        EXPECT_EQ(provider.translations().locale(), AppLocale::zhCn);
        EXPECT_EQ(qtTrId("tray.quit"), "退出");
        storedWhenSwitched = store->contains("locale");
    });
    EXPECT_TRUE(prefs.changeLocale(AppLocale::zhCn));
    EXPECT_EQ(storedWhenSwitched, false);
    EXPECT_EQ(std::get<QString>(*store->get("locale")), "zhCn");
    EXPECT_EQ(qtTrId("v2b.global"), "Global");  // the English table below the Chinese one
    // A fresh object on the same store reads the choice back, and it wins over the English device.
    EXPECT_EQ(LocalePreferences(store.get(), englishDevice).locale(), AppLocale::zhCn);
}

TEST_F(LocaleTest, AStoredChoiceMadeElsewhereIsFollowed) {
    LocalePreferences prefs(store.get(), englishDevice);
    std::vector<AppLocale> seen;
    QObject::connect(&prefs, &LocalePreferences::changed, [&](AppLocale locale) { seen.push_back(locale); });
    // A second, short-lived object makes the choice; prefs is given the same store and has to
    // follow from there.
    LocalePreferences(store.get(), englishDevice).changeLocale(AppLocale::zhCn);
    EXPECT_EQ(prefs.locale(), AppLocale::zhCn);
    ASSERT_TRUE(store->remove("locale"));  // no choice: the device's language again
    EXPECT_EQ(prefs.locale(), AppLocale::en);
    // Exactly one signal for each change, in order: the stored choice, then the return to the
    // device's language.
    EXPECT_EQ(seen, (std::vector<AppLocale>{AppLocale::zhCn, AppLocale::en}));
}

TEST(AppLocale, NamesAndToolkitLocales) {
    EXPECT_EQ(textForm(AppLocale::en), "AppLocale.en");
    EXPECT_EQ(textForm(AppLocale::zhCn), "AppLocale.zhCn");
    // Only the language part is compared, as a QLocale name can carry a country too, as in
    // "en_US".
    EXPECT_EQ(toolkitLocale(AppLocale::en).name().left(2), "en");
    EXPECT_EQ(toolkitLocale(AppLocale::zhCn).name(), "zh_CN");
    EXPECT_EQ(localeName(AppLocale::en), "English");
    EXPECT_EQ(localeName(AppLocale::zhCn), "中文");
    EXPECT_EQ(localeName(QStringLiteral("zh")), "中文");
    // Asking for the name of an unknown code gives "Unknown", whereas the same code as a stored
    // value falls back to English.
    EXPECT_EQ(localeName(QStringLiteral("fr")), "Unknown");
}

TEST_F(LocaleTest, SwitchingReRendersALoadedViewWithoutRestart) {
    AppContainer container;
    // The container takes the store over, so the fixture's pointer must not be used after this.
    container.provideInstance(std::move(store));
    AppContainer *previousRoot = AppContainer::root();
    AppContainer::setRoot(&container);
    registerQmlModules();
    {
        // The inner scope ends the view and its engine while the container is still the root.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // As the root view's mounting does: the texts are installed before the first view loads.
        container.get<TranslationsProvider>().attachEngine(&engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Varcel
            Item {
                property string quit: qsTrId("tray.quit")
                property string language: Localization.locale
            })",
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        ASSERT_TRUE(view) << component.errorString().toStdString();
        auto &preferences = container.get<LocalePreferences>();
        EXPECT_EQ(view->property("quit").toString(), "Quit");
        // The view is read right after the call, with no event loop in between and no reload, so
        // the bindings must have been evaluated again by the time changeLocale returns.
        preferences.changeLocale(AppLocale::zhCn);
        EXPECT_EQ(view->property("quit").toString(), "退出");
        EXPECT_EQ(view->property("language").toString(), "zhCn");
        EXPECT_EQ(engine.uiLanguage(), "zh_CN");
        // The way back goes through the provider and takes the language by name.
        container.get<TranslationsProvider>().changeLocale(QStringLiteral("en"));
        EXPECT_EQ(view->property("quit").toString(), "Quit");
    }
    // The container is local to this test, so the root must not keep pointing at it.
    AppContainer::setRoot(previousRoot);
}

}  // namespace
