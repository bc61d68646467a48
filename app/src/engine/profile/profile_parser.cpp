/*
 * Turns a subscription's link, response headers and body into a remote profile. fromResponse()
 * keeps the known headers, needsBody() tells whether they are too few, and populateHeaders() then
 * fills gaps from comment lines at the top of the body; parse() reads the result. Header names are
 * compared in lower case throughout, and each maps to a list of values, of which single() accepts
 * exactly one. Missing information leads to defaults or empty fields, while a malformed title,
 * interval or userinfo makes parse() fail.
 */
#include "engine/profile/profile_parser.h"

#include "core/utils/validators.h"
#include "engine/profile/link_parser.h"

#include <QRegularExpression>
#include <QUuid>
#include <cmath>

namespace {
// Bad input found while parsing is reported as the unexpected case of ProfileFailure, not as
// invalidConfig.
ProfileFailure malformed(const QString &what) { return ProfileFailure::unexpected(what); }

// The one value of a header, when it has exactly one.
std::optional<QString> single(const SubscriptionHeaders &headers, const QString &name) {
    const auto it = headers.constFind(name);
    // A repeated header is ambiguous and an overlong one has an empty list; both read as if the
    // header were missing.
    if (it == headers.cend() || it->size() != 1)
        return std::nullopt;
    return it->first();
}

// filename*=charset'language'percent-encoded (RFC 5987), UTF-8 or ISO-8859-1.
std::optional<QString> extendedFileName(const QString &disposition) {
    static const QRegularExpression pattern(QStringLiteral(R"((?:^|;)\s*filename\*\s*=\s*([^;]*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(disposition);
    if (!match.hasMatch())
        return std::nullopt;
    // For example, UTF-8''My%20Home splits into "UTF-8", an empty language and "My%20Home", which
    // gives "My Home". An apostrophe inside the name must be percent-encoded, or there are more
    // than three parts and the name is refused.
    const QStringList parts = match.captured(1).trimmed().split(u'\'');
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromPercentEncoding(parts[2].toLatin1());
    const QString charset = parts[0].toLower();
    if (charset == u"utf-8")
        return decodeUtf8(bytes);
    if (charset == u"iso-8859-1")
        return QString::fromLatin1(bytes);
    return std::nullopt;
}

std::optional<QString> quotedFileName(const QString &disposition) {
    // Case matters here, and the name ends at the next quote: backslash escapes are not
    // understood.
    static const QRegularExpression pattern(QStringLiteral(R"re(filename="([^"]*)")re"));
    const auto match = pattern.match(disposition);
    return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
}

// The last piece of the link's path without query, fragment and a file extension.
QString lastPathPiece(const QString &url) {
    static const QRegularExpression extension(QStringLiteral(R"(\.(json|yaml|yml|txt)[\s\S]*)"));
    QString path = url;
    // The query and fragment go first, because either may contain a slash that would be mistaken
    // for the last one of the path. So "a/sub.yaml?x=b/c" becomes "a/sub.yaml", then "sub.yaml",
    // then "sub". A path ending in a slash gives an empty piece.
    const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0)
        path.truncate(end);
    QString piece = path.section(u'/', -1);
    const auto match = extension.match(piece);
    if (match.hasMatch())
        piece.remove(match.capturedStart(), match.capturedLength());
    return piece;
}

// Tries the sources in order and stops at the first that gives text: the title header, the file
// name of the disposition header (extended form before quoted), the link's fragment, the last path
// piece. The result can still be empty; parse() then puts in the default name.
Result<QString, ProfileFailure> titleOf(const QString &url, const SubscriptionHeaders &headers) {
    QString title;
    if (auto value = single(headers, SubscriptionHeaderNames::profileTitle)) {
        if (value->startsWith(u"base64:")) {
            const auto text = decodeBase64Text(value->mid(7));
            // Broken Base64 fails the whole parse and does not move on to the next source.
            if (!text)
                return failure(malformed(QStringLiteral("profile-title is not Base64 of UTF-8 text")));
            title = *text;
        } else {
            title = value->trimmed();
        }
    }
    if (title.isEmpty())
        if (auto disposition = single(headers, SubscriptionHeaderNames::contentDisposition))
            title = extendedFileName(*disposition).value_or(quotedFileName(*disposition).value_or(QString()));
    if (title.isEmpty()) {
        const qsizetype hash = url.indexOf(u'#');
        if (hash >= 0)
            title = url.mid(hash + 1);
    }
    if (title.isEmpty())
        title = lastPathPiece(url);
    return title;
}

Result<std::optional<ProfileOptions>, ProfileFailure> optionsOf(const SubscriptionHeaders &headers) {
    const auto value = single(headers, SubscriptionHeaderNames::profileUpdateInterval);
    if (!value)
        return std::nullopt;
    static const QRegularExpression wholeNumber(QStringLiteral(R"(^\s*[+-]?[0-9]+\s*$)"));
    bool ok = false;
    const qint64 hours = value->toLongLong(&ok);
    // A duration holds some 2.5 million years of hours; more is no sensible interval.
    constexpr qint64 kMaxHours = std::chrono::duration_cast<std::chrono::hours>(std::chrono::microseconds::max()).count();
    // The bound is 2562047788 hours, the most that fits a 64-bit count of microseconds. The lower
    // bound is checked too, although negative values end up as 0: "-5" gives 0 hours, while a
    // number beyond the bound is a failure.
    if (!wholeNumber.match(*value).hasMatch() || !ok || hours > kMaxHours || hours < -kMaxHours)
        return failure(malformed(QStringLiteral("profile-update-interval is not a whole number of hours")));
    // 0 hours (or fewer) is kept as 0: the periodic update refreshes such a profile every cycle.
    return ProfileOptions{std::chrono::hours(std::max<qint64>(hours, 0))};
}

// An integer, else the integer part of a decimal number. None for no number, and for a value
// no byte count or time can be: negative, infinite or beyond 64 bits.
std::optional<qint64> numberOf(const QString &text) {
    bool ok = false;
    // "12" gives 12 and "-1" gives none here; "12.9" and "1.5e3" are no integers for this call and
    // go on to the decimal branch, which gives 12 and 1500.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole < 0 ? std::nullopt : std::optional(whole);
    const double decimal = text.toDouble(&ok);
    // The upper limit is 2 to the power of 63, the first double too large for qint64; converting
    // it or more would be undefined behaviour.
    if (!ok || !std::isfinite(decimal) || decimal < 0 || decimal >= 9.2233720368547758e18)
        return std::nullopt;
    return std::optional(qint64(std::trunc(decimal)));
}

// The expiry as a date the database can hold (years up to 9999). A count of seconds beyond
// that is a count of milliseconds, as some panels send; beyond that too it is no expiry.
QDateTime expiryOf(qint64 value) {
    static const qint64 kLastSecond = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch();
    // kLastSecond is 253402300799. So 1700000000 is read as seconds, while 1700000000000 is larger
    // and is read as milliseconds, giving the same date. The test also keeps the multiplication by
    // 1000 from overflowing.
    if (value <= kLastSecond)
        return QDateTime::fromMSecsSinceEpoch(value * 1000);
    if (value <= kLastSecond * 1000 + 999)
        return QDateTime::fromMSecsSinceEpoch(value);
    return QDateTime::fromMSecsSinceEpoch(SubscriptionInfo::kNoExpirySeconds * 1000);
}
}  // namespace

// This list decides which headers are kept and which count towards kEnoughHeaders. A name added
// here must be lower case, since received names are lowered before the lookup.
const QStringList &SubscriptionHeaderNames::all() {
    static const QStringList names{profileTitle, contentDisposition, subscriptionUserinfo,
                                   profileUpdateInterval, supportUrl, profileWebPageUrl};
    return names;
}

SubscriptionHeaders SubscriptionHeaderReader::fromResponse(const QList<QPair<QByteArray, QByteArray>> &rawHeaders) {
    SubscriptionHeaders headers;
    for (const auto &[rawName, rawValue] : rawHeaders) {
        const QString name = QString::fromLatin1(rawName).trimmed().toLower();
        if (!SubscriptionHeaderNames::all().contains(name))
            continue;
        // The entry is created before the length check, so an overlong header still counts as
        // found and the body cannot supply a replacement for it.
        QStringList &values = headers[name];
        if (rawValue.size() > kMaxValueLength)
            continue;  // found, with no value to read
        // Joined repeats: "a, b". Each piece is one value.
        const QString value = QString::fromUtf8(rawValue);
        // Values gather across repeated header lines as well as within one line, so in both cases
        // single() sees more than one and gives none.
        values << value.split(QStringLiteral(", "));
    }
    return headers;
}

namespace {
constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

// What the UTF-8 decoder leaves of valid text: a leading byte-order mark goes.
QByteArrayView withoutBom(QByteArrayView text) { return text.startsWith(kUtf8Bom) ? text.sliced(kUtf8Bom.size()) : text; }

// The body as safeDecodeBase64 reads it, as UTF-8 bytes: the bytes Base64 (plain, then URL
// alphabet; blanks and line ends ignored) decodes to when they are UTF-8 text, else the body.
// Anything outside ASCII is no Base64.
QByteArray decodedBase64Body(QByteArrayView body) {
    // A null result means "not Base64" and tells the caller to use the body as it is.
    QByteArray compact;
    compact.reserve(body.size());
    for (const char c : body) {
        if (uchar(c) >= 0x80)
            return QByteArray();
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            compact += c;
    }
    if (compact.isEmpty())
        return QByteArray();
    // The first alphabet that decodes decides: if its bytes are not UTF-8, the other is not tried.
    // Stopping at errors is essential, because Qt by default skips foreign characters and would
    // turn an ordinary text body into nonsense bytes.
    for (auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        auto bytes = QByteArray::fromBase64Encoding(compact, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (bytes)
            return QByteArrayView(*bytes).isValidUtf8() ? withoutBom(*bytes).toByteArray() : QByteArray();
    }
    return QByteArray();
}
}  // namespace

SubscriptionHeaders SubscriptionHeaderReader::parseHeadersFromContent(const QString &content) {
    return parseHeadersFromUtf8(content.toUtf8());
}

SubscriptionHeaders SubscriptionHeaderReader::parseHeadersFromUtf8(QByteArrayView content) {
    static const QRegularExpression commentMark(QStringLiteral("^#|//"));
    // Must stay alive as long as the view below, which may point into it.
    const QByteArray decoded = decodedBase64Body(content);
    const QByteArrayView text = decoded.isNull() ? content : QByteArrayView(decoded);
    SubscriptionHeaders headers;
    qsizetype start = 0;
    // Skipped lines count towards the limit too, so the work stays bounded however long the body
    // is. A last line without a line end sets start to size + 1, which ends the loop.
    for (int line = 0; line < kMaxBodyLines && start <= text.size(); ++line) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView bytes = text.sliced(start, end - start);
        // Moved on before the checks, since each continue below relies on start already being at
        // the next line.
        start = end + 1;
        // A UTF-8 character of three bytes is one UTF-16 unit at least: longer lines are too long.
        if (bytes.size() > 3 * kMaxValueLength || !(bytes.startsWith('#') || bytes.startsWith("//")))
            continue;
        const QString current = QString::fromUtf8(bytes);
        if (current.size() > kMaxValueLength)
            continue;
        // Only the first colon separates, so a value that is a web address keeps its own colons.
        const qsizetype colon = current.indexOf(u':');
        if (colon < 0)
            continue;
        QString key = current.left(colon);
        // "#Profile-Title: Home" has the key "#Profile-Title", which becomes "Profile-Title" and
        // then "profile-title". Only one mark is removed, so a key after "##" keeps a "#" and is
        // not recognised.
        const auto mark = commentMark.match(key);
        if (mark.hasMatch())
            key.remove(mark.capturedStart(), mark.capturedLength());
        key = key.trimmed().toLower();
        const QString value = current.mid(colon + 1).trimmed();
        // A line without a value takes no key: a later line may still give it.
        if (headers.contains(key) || value.isEmpty() || !SubscriptionHeaderNames::all().contains(key))
            continue;
        // The first line with a value wins. Unlike in fromResponse(), the value is not split at ",
        // ", so "A, B" stays one value.
        headers.insert(key, {value});
    }
    return headers;
}

namespace {
// Counts names, not values: a header with an empty list counts as well.
int foundHeaders(const SubscriptionHeaders &headers) {
    int count = 0;
    for (const QString &name : SubscriptionHeaderNames::all())
        count += headers.contains(name);
    return count;
}
}  // namespace

// Uses the same test as populateHeaders(), so when this is false that method returns the headers
// without looking at the body.
bool SubscriptionHeaderReader::needsBody(const SubscriptionHeaders &headers) {
    return foundHeaders(headers) < kEnoughHeaders;
}

Result<SubscriptionHeaders, ProfileFailure> SubscriptionHeaderReader::populateHeaders(SubscriptionHeaders headers,
                                                                                     const QByteArray &body) {
    const int count = foundHeaders(headers);
    if (count >= kEnoughHeaders)
        return headers;
    log().debug(QStringLiteral("only [%1] headers found, checking file content for possible information").arg(count));
    // The whole body is checked, but only its first lines become text.
    if (!QByteArrayView(body).isValidUtf8())
        return failure(malformed(QStringLiteral("the download is not UTF-8 text")));
    // Without this removal a byte-order mark would hide the "#" at the start of the first line.
    // Headers from the response take precedence: the loop below only adds names that are still
    // missing.
    const SubscriptionHeaders found = parseHeadersFromUtf8(withoutBom(body));
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (!headers.contains(it.key()) && !it.value().isEmpty())
            headers.insert(it.key(), it.value());
    return headers;
}

// Reads "upload=1; download=2; total=0; expire=0" into 1 and 2 used bytes, an unlimited total and
// no expiry. A part without "=" is a failure, and that includes the empty part of an empty text.
// When a key repeats, the last one counts.
Result<std::optional<SubscriptionInfo>, ProfileFailure> ProfileParser::parseSubscriptionInfo(const QString &text) {
    QMap<QString, std::optional<qint64>> values;
    for (const QString &part : text.split(u';')) {
        const QStringList pieces = part.split(u'=');
        if (pieces.size() < 2)
            return failure(malformed(QStringLiteral("subscription-userinfo has a part without \"=\"")));
        values.insert(pieces[0].trimmed(), numberOf(pieces[1].trimmed()));
    }
    const auto upload = values.value(QStringLiteral("upload"));
    const auto download = values.value(QStringLiteral("download"));
    // Upload and download need a usable number, while total and expire only have to be there: an
    // unreadable or negative one is taken as 0 below.
    if (!upload || !download || !values.contains(QStringLiteral("total")) || !values.contains(QStringLiteral("expire")))
        return std::optional<SubscriptionInfo>();
    const qint64 total = values.value(QStringLiteral("total")).value_or(0);
    const qint64 expire = values.value(QStringLiteral("expire")).value_or(0);
    // 0 stands for no expiry, so it is replaced before expiryOf() would turn it into a date in
    // 1970.
    const qint64 expireSeconds = expire == 0 ? SubscriptionInfo::kNoExpirySeconds : expire;
    return std::optional(SubscriptionInfo{*upload, *download, total == 0 ? SubscriptionInfo::kUnlimitedTotal : total,
                                          expiryOf(expireSeconds), std::nullopt, std::nullopt});
}

Result<RemoteProfileEntity, ProfileFailure> ProfileParser::parse(const QString &url, const SubscriptionHeaders &headers) {
    const auto title = titleOf(url, headers);
    if (!title)
        return failure(title.error());
    const auto options = optionsOf(headers);
    if (!options)
        return failure(options.error());
    std::optional<SubscriptionInfo> subInfo;
    if (auto userinfo = single(headers, SubscriptionHeaderNames::subscriptionUserinfo)) {
        auto parsed = parseSubscriptionInfo(*userinfo);
        if (!parsed)
            return failure(parsed.error());
        subInfo = *parsed;
    }
    // The two links are stored only as part of the subscription info, so without userinfo they are
    // dropped. One that is not a URL is ignored and does not fail the parse.
    if (subInfo) {
        if (auto page = single(headers, SubscriptionHeaderNames::profileWebPageUrl); page && isUrl(*page))
            subInfo->webPageUrl = *page;
        if (auto support = single(headers, SubscriptionHeaderNames::supportUrl); support && isUrl(*support))
            subInfo->supportUrl = *support;
    }
    // Each call makes a new id and an inactive profile, so parsing the same link twice gives two
    // different profiles. A blank title becomes the default name; other titles are kept untrimmed.
    return RemoteProfileEntity{QUuid::createUuid().toString(QUuid::WithoutBraces),
                               false,
                               title->trimmed().isEmpty() ? kDefaultName : *title,
                               url,
                               QDateTime::currentDateTime(),
                               *options,
                               subInfo};
}
