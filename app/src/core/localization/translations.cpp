/*
 * Loads the text tables of one language from the program's resources and looks texts up in them.
 * The order given by translators() decides precedence both for lookup and for whoever installs the
 * tables: the language's own, then English, then the toolkit's labels.
 */
#include "core/localization/translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <stdexcept>

namespace {

// A table that cannot be loaded throws, so build never returns a set lacking its English or own
// texts.
std::unique_ptr<QTranslator> loadTable(const QString &name) {
    auto translator = std::make_unique<QTranslator>();
    const QString path = QStringLiteral(":/i18n/%1.qm").arg(name);
    if (!translator->load(path))
        throw std::runtime_error(QStringLiteral("cannot load the text table %1").arg(path).toStdString());
    return translator;
}

}  // namespace

Translations Translations::build(AppLocale locale) {
    auto tables = std::make_shared<Tables>();
    tables->english = loadTable(QStringLiteral("app_en"));
    if (locale == AppLocale::zhCn) {
        tables->own = loadTable(QStringLiteral("app_zh_CN"));
        // The toolkit's standard button labels; without the package they stay English.
        auto toolkit = std::make_unique<QTranslator>();
        if (toolkit->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            tables->toolkit = std::move(toolkit);
    }
    return Translations(locale, std::move(tables));
}

// The id goes in as the source text with no context, the way qtTrId asks. A null result moves on
// to the next table. QTranslator picks the plural form but leaves %n in place, so it is filled in
// here: with n = 3, "%n files" becomes "3 files". A negative n means no count, and the entry is
// returned as it stands.
std::optional<QString> Translations::lookup(const QString &key, int n) const {
    const QByteArray id = key.toUtf8();
    for (QTranslator *table : translators()) {
        const QString entry = table->translate(nullptr, id.constData(), nullptr, n);
        if (entry.isNull())
            continue;
        if (n < 0)
            return entry;
        QString counted = entry;
        return counted.replace(QLatin1String("%n"), QString::number(n));
    }
    return std::nullopt;
}

QString Translations::text(const char *key, int n) const {
    return lookup(QString::fromUtf8(key), n).value_or(QString::fromUtf8(key));
}

// The pointers stay owned by the shared tables and are valid only while some copy of this set
// lives.
QList<QTranslator *> Translations::translators() const {
    QList<QTranslator *> list;
    if (m_tables->own)
        list << m_tables->own.get();
    list << m_tables->english.get();
    if (m_tables->toolkit)
        list << m_tables->toolkit.get();
    return list;
}
