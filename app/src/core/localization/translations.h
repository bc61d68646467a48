#pragma once

#include "core/localization/app_locale.h"

#include <QList>
#include <QString>
#include <QTranslator>
#include <memory>
#include <optional>

// One language's text set: its own table over the English one, so that a key missing in
// the language reads in English. Texts are looked up by their dotted key (the ids of
// qsTrId/qtTrId); entries with arguments take numbered arguments (%1, %2) or a count (%n).
// A text set is read-only and cheap to copy.
class Translations {
public:
    static Translations build(AppLocale locale);

    AppLocale locale() const { return m_locale; }

    // The entry of `key`, or nothing when no table of this set holds it.
    std::optional<QString> lookup(const QString &key, int n = -1) const;
    // The entry of `key`; a key no table holds reads as the key itself, as qtTrId does.
    // Name keys with QT_TRID_NOOP so that the table check finds them.
    QString text(const char *key, int n = -1) const;

    // The tables, most specific first, for installing into the application.
    QList<QTranslator *> translators() const;

private:
    struct Tables {
        std::unique_ptr<QTranslator> own;      // absent for English
        std::unique_ptr<QTranslator> english;
        std::unique_ptr<QTranslator> toolkit;  // Qt's own labels (OK, Cancel, ...), when installed
    };
    Translations(AppLocale locale, std::shared_ptr<const Tables> tables)
        : m_locale(locale), m_tables(std::move(tables)) {}

    AppLocale m_locale;
    std::shared_ptr<const Tables> m_tables;
};
