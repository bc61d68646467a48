#pragma once

// Reading a subscription download: the subscription headers of the response (completed from
// comment lines at the top of the body) and the profile they describe.

#include "core/logger/logger.h"
#include "core/utils/result.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_failure.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

// Header name in lower case -> its values. A header is read only when it has exactly one value.
using SubscriptionHeaders = QMap<QString, QStringList>;

namespace SubscriptionHeaderNames {
inline const QString profileTitle = QStringLiteral("profile-title");
inline const QString contentDisposition = QStringLiteral("content-disposition");
inline const QString subscriptionUserinfo = QStringLiteral("subscription-userinfo");
inline const QString profileUpdateInterval = QStringLiteral("profile-update-interval");
inline const QString supportUrl = QStringLiteral("support-url");
inline const QString profileWebPageUrl = QStringLiteral("profile-web-page-url");
// The six, in this order.
const QStringList &all();
}  // namespace SubscriptionHeaderNames

class SubscriptionHeaderReader {
    VARCEL_INFRA_LOGGER(SubscriptionHeaderReader)
public:
    // Longer header values and body lines are not read.
    static constexpr qsizetype kMaxValueLength = 8 * 1024;
    static constexpr int kMaxBodyLines = 10;
    // Fewer of the six headers than this in a response make the body be searched.
    static constexpr int kEnoughHeaders = 4;

    // The six headers of a response. The network layer joins repeated headers with ", ", so
    // such a value counts as several values (and is then not read).
    static SubscriptionHeaders fromResponse(const QList<QPair<QByteArray, QByteArray>> &rawHeaders);

    // The six headers written as comment lines ("#key: value" or "//key: value") among the
    // first lines of a body, which may be Base64 of UTF-8 text; the first line of a key wins.
    static SubscriptionHeaders parseHeadersFromContent(const QString &content);
    // The same for UTF-8 text as bytes: only the first lines become text.
    static SubscriptionHeaders parseHeadersFromUtf8(QByteArrayView content);

    // Whether the response has fewer than four of the six headers.
    static bool needsBody(const SubscriptionHeaders &headers);
    // With fewer than four of the six headers, adds those the body's comment lines give that
    // the response lacks. Fails when the body has to be read and is not UTF-8 text. Safe to
    // run off the UI thread.
    static Result<SubscriptionHeaders, ProfileFailure> populateHeaders(SubscriptionHeaders headers, const QByteArray &body);
};

class ProfileParser {
public:
    static inline const QString kDefaultName = QStringLiteral("Remote Profile");

    // The profile a download of `url` with these headers describes: a new id, not active,
    // updated now. Fails on a malformed header: a "base64:" title that is not Base64 of UTF-8
    // text, an interval that is no whole number of hours, or subscription info that cannot be
    // read. The link's query never becomes the name.
    static Result<RemoteProfileEntity, ProfileFailure> parse(const QString &url, const SubscriptionHeaders &headers);

    // "upload=1; download=2; total=3; expire=4". None unless upload and download are numbers
    // and total and expire are given; a total or expire of 0 or no number means unlimited or
    // no expiry. A negative, infinite or over-64-bit value counts as no number. An expiry
    // past the year 9999 in seconds is read as milliseconds (no expiry when still too far).
    // Fails on a part without "=".
    static Result<std::optional<SubscriptionInfo>, ProfileFailure> parseSubscriptionInfo(const QString &text);
};
