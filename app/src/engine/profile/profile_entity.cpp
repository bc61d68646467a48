/*
 * Gives the profile values their text forms and hashes, and lets callers read the fields shared by
 * both kinds of profile without knowing which one is held. ProfileEntity forwards each such call
 * to the held alternative with std::visit. The hashes pass a seed from field to field, and a
 * remote profile's link goes through linkForLog before it enters any text.
 */
#include "engine/profile/profile_entity.h"

#include "core/utils/value_text.h"

#include <QHash>
#include <QUrl>

namespace {
QString optionalText(const auto &value) { return value ? value->toString() : QStringLiteral("null"); }


// Hashing the instant makes equal date-times in different time zones hash alike, as equality
// requires. The validity flag tells an invalid value from the valid moment one millisecond before
// the epoch, which also gives -1.
size_t hashDateTime(const QDateTime &value, size_t seed) {
    return qHashMulti(seed, value.isValid() ? value.toMSecsSinceEpoch() : qint64(-1), value.isValid());
}
}  // namespace

QString linkForLog(const QString &link) {
    const QUrl url(link.trimmed());
    // Empty or unparsable text is replaced whole, so nothing of it reaches a log.
    if (!url.isValid())
        return QStringLiteral("<invalid link>");
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePort | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString ProfileOptions::toString() const {
    return FieldsText(QStringLiteral("ProfileOptions")).add("updateInterval", durationText(updateInterval)).text();
}

QString SubscriptionInfo::toString() const {
    return FieldsText(QStringLiteral("SubscriptionInfo"))
        .add("upload", upload)
        .add("download", download)
        .add("total", total)
        .add("expire", dateTimeText(expire))
        .add("webPageUrl", webPageUrl)
        .add("supportUrl", supportUrl)
        .text();
}

QString RemoteProfileEntity::toString() const {
    return FieldsText(QStringLiteral("ProfileEntity.remote"))
        .add("id", id)
        .add("active", active)
        .add("name", name)
        .add("url", linkForLog(url))
        .add("lastUpdate", dateTimeText(lastUpdate))
        .add("options", optionalText(options))
        .add("subInfo", optionalText(subInfo))
        .text();
}

QString LocalProfileEntity::toString() const {
    return FieldsText(QStringLiteral("ProfileEntity.local"))
        .add("id", id)
        .add("active", active)
        .add("name", name)
        .add("lastUpdate", dateTimeText(lastUpdate))
        .text();
}

// The lambda's return type must be spelled out: a deduced one would be a copy, and the reference
// returned here would dangle. The reference points into the held value and lasts until the entity
// is assigned or destroyed.
const QString &ProfileEntity::id() const {
    return std::visit([](const auto &v) -> const QString & { return v.id; }, m_value);
}
bool ProfileEntity::active() const {
    return std::visit([](const auto &v) { return v.active; }, m_value);
}
const QString &ProfileEntity::name() const {
    return std::visit([](const auto &v) -> const QString & { return v.name; }, m_value);
}
const QDateTime &ProfileEntity::lastUpdate() const {
    return std::visit([](const auto &v) -> const QDateTime & { return v.lastUpdate; }, m_value);
}
QString ProfileEntity::toString() const {
    return std::visit([](const auto &v) { return v.toString(); }, m_value);
}

size_t qHash(const ProfileOptions &value, size_t seed) {
    return qHash(qint64(value.updateInterval.count()), seed);
}
size_t qHash(const SubscriptionInfo &value, size_t seed) {
    // Hashing presence beside the text separates a missing address from an empty one.
    seed = qHashMulti(seed, value.upload, value.download, value.total, value.webPageUrl.value_or(QString()),
                      value.webPageUrl.has_value(), value.supportUrl.value_or(QString()), value.supportUrl.has_value());
    return hashDateTime(value.expire, seed);
}
size_t qHash(const RemoteProfileEntity &value, size_t seed) {
    // Presence is mixed in first and the contents only when there are any. A field added to the
    // struct takes part in its defaulted equality at once; leaving it out here would only cause
    // more collisions, never unequal hashes for equal values.
    seed = qHashMulti(seed, value.id, value.active, value.name, value.url, value.options.has_value(),
                      value.subInfo.has_value());
    seed = hashDateTime(value.lastUpdate, seed);
    if (value.options)
        seed = qHash(*value.options, seed);
    if (value.subInfo)
        seed = qHash(*value.subInfo, seed);
    return seed;
}
size_t qHash(const LocalProfileEntity &value, size_t seed) {
    return hashDateTime(value.lastUpdate, qHashMulti(seed, value.id, value.active, value.name));
}
// The kind held is not mixed in by itself; equality still tells the two apart, because comparing
// variants compares the alternative first.
size_t qHash(const ProfileEntity &value, size_t seed) {
    return std::visit([seed](const auto &v) { return qHash(v, seed); }, value.value());
}

QString textForm(ProfilesSort value) {
    return value == ProfilesSort::name ? QStringLiteral("ProfilesSort.name") : QStringLiteral("ProfilesSort.lastUpdate");
}
QString textForm(SortMode value) {
    return value == SortMode::ascending ? QStringLiteral("SortMode.ascending") : QStringLiteral("SortMode.descending");
}
