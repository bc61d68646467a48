/*
 * Reads an update feed and picks the item with the highest version. The feed is streamed token by
 * token: fields gather in an ItemReading from an item's start tag to its end tag, where the
 * version is parsed and compared with the best so far. A broken feed or one without a usable
 * version ends in a failure text.
 */
#include "shell/app_update/appcast.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QXmlStreamReader>

std::optional<QVersionNumber> parseFeedVersion(const QString &text) {
    // One to four groups of at most nine digits, so each group fits an int; 1.2.0 passes,
    // 1.2.0-beta and 1.2.3.4.5 do not.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}\\z"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return QVersionNumber::fromString(trimmed);
}

namespace {

// The notes cut to the bound at the last character boundary before it (never inside a
// surrogate pair or between a letter and its marks).
QString boundedNotes(const QString &notes) {
    if (notes.size() <= AppcastItem::kMaxReleaseNotes)
        return notes;
    // Only the text around the cut is read: the finder measures every character it is given.
    const QString head = notes.left(AppcastItem::kMaxReleaseNotes + 32);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
    // Starting one unit below the bound leaves room for the ellipsis, so the result never exceeds
    // kMaxReleaseNotes.
    characters.setPosition(AppcastItem::kMaxReleaseNotes - 1);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    const qsizetype end = qMax<qsizetype>(0, characters.position());
    return head.left(end) + QChar(0x2026);
}

struct ItemReading {
    QString version;
    QString url;
    QString notes;
};

}  // namespace

Result<AppcastItem, QString> readAppcast(const QByteArray &feed) {
    QXmlStreamReader xml(feed);
    std::optional<AppcastItem> best;
    // Set only inside an item, so a description or version of the channel itself is ignored.
    std::optional<ItemReading> item;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Entity declarations could expand a small feed into a huge one: none are read.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return failure(QStringLiteral("the update feed declares a document type"));
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("item")) {
                item = ItemReading{};
            } else if (item && name == QLatin1String("version")) {
                item->version = xml.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (item && name == QLatin1String("description")) {
                item->notes = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (item && name == QLatin1String("enclosure")) {
                for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                    // The enclosure's version is a fallback: a non-empty version element wins
                    // whether it comes before or after.
                    if (attribute.name() == QLatin1String("url"))
                        item->url = attribute.value().toString();
                    else if (attribute.name() == QLatin1String("version") && item->version.isEmpty())
                        item->version = attribute.value().toString();
                }
            }
        } else if (token == QXmlStreamReader::EndElement && item && xml.name() == QLatin1String("item")) {
            const std::optional<QVersionNumber> number = parseFeedVersion(item->version);
            // Numbers are compared part by part, so 1.10.0 beats 1.9.0; of equal versions the
            // first in the feed stays, and items with an unreadable version are skipped.
            if (number && (!best || *number > best->number))
                best = AppcastItem{item->version.trimmed(), *number, item->url.trimmed(), boundedNotes(item->notes.trimmed())};
            item.reset();
        }
    }
    // A parse error also ends the loop, so it is checked before best: an item read from a feed
    // that breaks later is not offered.
    if (xml.hasError())
        return failure(QStringLiteral("the update feed is not well-formed: ") + xml.errorString());
    if (!best)
        return failure(QStringLiteral("the update feed offers no readable version"));
    return *best;
}
