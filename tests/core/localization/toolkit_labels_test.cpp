#include "core/localization/translations.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Dialog buttons use the toolkit's own labels; in Chinese they come from Qt's tables.
TEST(Translations, ChineseSetCarriesTheToolkitLabels) {
    const auto zh = Translations::build(AppLocale::zhCn);
    const auto tables = zh.translators();
    for (auto *t : tables)
        QCoreApplication::installTranslator(t);
    const QString ok = QCoreApplication::translate("QPlatformTheme", "OK");
    for (auto *t : tables)
        QCoreApplication::removeTranslator(t);
    EXPECT_EQ(ok, QString::fromUtf8("确定"));
    EXPECT_EQ(Translations::build(AppLocale::en).translators().size(), 1);
}
