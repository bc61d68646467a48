/*
 * Checks the app's text tables twice: as .ts source files and as the sets that Translations builds
 * for lookup. The first test compares the ids in the two tables with each other and with the ids
 * found by searching the sources. The other two read texts by key, where the Chinese set falls
 * back to English for what it lacks. Texts are compared to the last space and line break, so
 * rewording a table entry can mean changing its expected text here.
 */
#include "core/localization/translations.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The checks are EXPECT because ASSERT cannot be used in a function that returns a value. A file
// that fails to open or parse therefore fails the calling test, but the keys gathered so far are
// still returned. Being a set, it counts an id written twice once.
QSet<QString> tableKeys(const QString &tsFile) {
    QFile file(QStringLiteral(VARCEL_SOURCE_DIR "/app/i18n/") + tsFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << tsFile.toStdString();
    QSet<QString> keys;
    QXmlStreamReader xml(&file);
    // atEnd() also turns true on a parse error, so hasError() below is what tells a broken file
    // from one read to its end.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("message"))
            keys << xml.attributes().value(QStringLiteral("id")).toString();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return keys;
}

// Every id that code and views name: qsTrId("..."), qtTrId("...") and QT_TRID_NOOP("...").
QMap<QString, QString> keysUsedInSources() {
    // Only literal ids are found; one put together at run time is not. The id is taken as written,
    // and an escaped quote does not end it. The raw string needs its own delimiter because the
    // pattern itself contains a bracket followed by a quote.
    static const QRegularExpression use(QStringLiteral(R"re((?:qsTrId|qtTrId|QT_TRID_NOOP)\(\s*"((?:[^"\\]|\\.)*)")re"));
    // From id to a file that uses it. A later insert replaces an earlier one, so a failure names
    // just the last file found.
    QMap<QString, QString> used;
    for (const char *dir : {"/app/src", "/app/qml"}) {
        QDirIterator it(QStringLiteral(VARCEL_SOURCE_DIR) + QLatin1String(dir),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = use.globalMatch(text);
            while (matches.hasNext())
                used.insert(matches.next().captured(1), it.fileName());
        }
    }
    return used;
}

TEST(TextTables, EveryKeyUsedInCodeExistsAndChineseAddsNoKey) {
    const QSet<QString> english = tableKeys(QStringLiteral("app_en.ts"));
    const QSet<QString> chinese = tableKeys(QStringLiteral("app_zh_CN.ts"));
    // The exact count notices an entry lost from or added to the English table even when no source
    // names it; change it together with the table.
    EXPECT_EQ(english.size(), 511);
    // These two are the only gaps allowed in Chinese. A new English entry without its Chinese one
    // fails here.
    EXPECT_EQ(english - chinese, (QSet<QString>{QStringLiteral("v2b.global"), QStringLiteral("v2b.smart")}));
    EXPECT_TRUE((chinese - english).isEmpty()) << QStringList((chinese - english).values()).join(", ").toStdString();

    const auto used = keysUsedInSources();
    // With no ids found, the loop below would pass without checking anything.
    EXPECT_FALSE(used.isEmpty());
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        EXPECT_TRUE(english.contains(it.key())) << it.key().toStdString() << " used in " << it.value().toStdString();
}

TEST(Translations, LookupFallsBackToEnglishAndKeepsTextsExactly) {
    const auto en = Translations::build(AppLocale::en);
    const auto zh = Translations::build(AppLocale::zhCn);
    // Spaces count in keys as well as in texts: "recommend.distributionLevelWithVar " is found
    // with its final space and gives nothing without it. A key in neither table gives nullopt, not
    // an empty text.
    const struct {
        const char *key;
        std::optional<QString> english, chinese;
    } cases[] = {
        {"general.appTitle", "Varcel", "Varcel"},
        {"v2b.global", "Global", "Global"},  // not in the Chinese table
        {"v2b.smart", "Smart", "Smart"},
        {"mode.global", "Global", "全局"},
        {"no.such.key", std::nullopt, std::nullopt},
        {"recommend.distributionLevelWithVar ", "Tier-3", "三级分销"},
        {"recommend.distributionLevelWithVar", std::nullopt, std::nullopt},
        {"connection.experimentalNoticeMsg", "Enable Tun Mode\n", "是否启用 Tun 模式？"},
        {"v2b.cancelSuccesses", "Order cancel successful", "取消成功 "},
        {"v2b.paymentSuccesses", "Order payment successful ", "支付成功 "},
        {"forgot.v2bValidatorEmailLength", "Please enter a valid email address", " 请输入有效邮箱"},
        {"v2b.orderDateLocale", "en_US", "zh_CN"},
        {"failure.unexpected", "Unexpected Error", "意外错误"},
        {"failure.geoAssets.unexpected", "Unexpected Error", "意外错误"},
        {"proxies.sortTooltip", "Sort Proxies", "对代理进行排序"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(en.lookup(QString::fromUtf8(c.key)), c.english);
        EXPECT_EQ(zh.lookup(QString::fromUtf8(c.key)), c.chinese);
    }
    // Where lookup reports nothing, text returns the key itself.
    EXPECT_EQ(zh.text("no.such.key"), "no.such.key");
}

TEST(Translations, EntriesWithArguments) {
    const auto en = Translations::build(AppLocale::en);
    const auto zh = Translations::build(AppLocale::zhCn);
    EXPECT_EQ(en.text("profile.update.namedSuccessMsg").arg("Home"), "\"Home\" Updated Successfully");
    EXPECT_EQ(zh.text("profile.nonActiveProfileBtnSemanticLabel").arg("Home"), "选择 “Home” 作为活动配置文件。");
    // Both values go in with one call: "1 GB" to the lower-numbered place and "10 GB" to the next.
    EXPECT_EQ(en.text("profile.subscription.remainingTrafficSemanticLabel").arg("1 GB", "10 GB"),
              "1 GB of 10 GB Traffic Consumed");
    EXPECT_EQ(en.text("appUpdate.updateMsg").arg(en.text("general.appTitle")),
              "A new version of Varcel is available. Would you like to update now?");
    EXPECT_EQ(zh.text("appUpdate.updateMsg").arg(zh.text("general.appTitle")), "Varcel 的新版本现已推出。您想现在更新吗？");
    // The number both picks the form and is filled in: 1 gives "1 Day", 12 gives "12 Days".
    EXPECT_EQ(en.text("profile.subscription.remainingDuration", 1), "1 Day Remaining");
    EXPECT_EQ(en.text("profile.subscription.remainingDuration", 12), "12 Days Remaining");
    EXPECT_EQ(zh.text("profile.subscription.remainingDuration", 12), "剩余 12 天");
    // This entry takes a duration already put into words, not a number.
    EXPECT_EQ(zh.text("index.daysLeft").arg("3 天"), "3 天后过期");
    // Rich texts: the linked pieces are anchors the view styles and handles.
    EXPECT_EQ(en.text("intro.termsAndPolicyCaution").arg(en.text("about.termsAndConditions")),
              "By Continuing You Agree With <a href=\"terms\">Terms and Conditions</a>");
    // Only the ending is compared, so the text before the link may change freely. English has a
    // full stop after the anchor, Chinese has none.
    EXPECT_TRUE(en.text("config.warpConsent.description").endsWith("<a href=\"privacy\">Privacy Policy</a>."));
    EXPECT_TRUE(zh.text("config.warpConsent.description").endsWith("<a href=\"privacy\">隐私政策</a>"));
}

}  // namespace
