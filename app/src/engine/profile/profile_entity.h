#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>
#include <variant>

// The fixed profile ids other parts rely on: the one profile made from the panel's
// subscription link, and the emergency SOCKS profile stored as content.
inline const QString kAutoProfileId = QStringLiteral("StoreKey.autoProfileId");
inline const QString kSocksProfileId = QStringLiteral("StoreKey.socks");

// A link as logs and error texts may show it: scheme, host and path, without user
// information, port, query or fragment (where subscription tokens live).
QString linkForLog(const QString &link);

struct ProfileOptions {
    std::chrono::microseconds updateInterval{0};

    bool operator==(const ProfileOptions &) const = default;
    QString toString() const;  // "ProfileOptions(updateInterval: 1:00:00.000000)"
};

struct SubscriptionInfo {
    // A total of this stands for unlimited traffic, an expiry this many seconds after the
    // epoch for none.
    static constexpr qint64 kUnlimitedTotal = std::numeric_limits<qint64>::max();
    static constexpr qint64 kNoExpirySeconds = 92233720368;

    qint64 upload = 0;
    qint64 download = 0;
    qint64 total = 0;
    QDateTime expire;
    std::optional<QString> webPageUrl;
    std::optional<QString> supportUrl;

    bool operator==(const SubscriptionInfo &) const = default;
    QString toString() const;
};

// The download of a subscription link.
struct RemoteProfileEntity {
    QString id;
    bool active = false;
    QString name;
    QString url;  // the link it was added from; a secret: never logged whole
    QDateTime lastUpdate;
    std::optional<ProfileOptions> options;
    std::optional<SubscriptionInfo> subInfo;

    bool operator==(const RemoteProfileEntity &) const = default;
    // "ProfileEntity.remote(id: …, …, url: https://host/path, …)": the link without its
    // user information, query and fragment.
    QString toString() const;
};

// Content given as text.
struct LocalProfileEntity {
    QString id;
    bool active = false;
    QString name;
    QDateTime lastUpdate;

    bool operator==(const LocalProfileEntity &) const = default;
    QString toString() const;  // "ProfileEntity.local(id: …, active: …, name: …, lastUpdate: …)"
};

// One of the two; copy and assign a member to replace chosen fields.
class ProfileEntity {
public:
    ProfileEntity(RemoteProfileEntity value) : m_value(std::move(value)) {}
    ProfileEntity(LocalProfileEntity value) : m_value(std::move(value)) {}

    const RemoteProfileEntity *remote() const { return std::get_if<RemoteProfileEntity>(&m_value); }
    const LocalProfileEntity *local() const { return std::get_if<LocalProfileEntity>(&m_value); }
    const std::variant<RemoteProfileEntity, LocalProfileEntity> &value() const { return m_value; }

    const QString &id() const;
    bool active() const;
    const QString &name() const;
    const QDateTime &lastUpdate() const;

    bool operator==(const ProfileEntity &) const = default;
    QString toString() const;

private:
    std::variant<RemoteProfileEntity, LocalProfileEntity> m_value;
};

size_t qHash(const ProfileOptions &value, size_t seed = 0);
size_t qHash(const SubscriptionInfo &value, size_t seed = 0);
size_t qHash(const RemoteProfileEntity &value, size_t seed = 0);
size_t qHash(const LocalProfileEntity &value, size_t seed = 0);
size_t qHash(const ProfileEntity &value, size_t seed = 0);

enum class ProfilesSort { lastUpdate, name };
enum class SortMode { ascending, descending };
QString textForm(ProfilesSort value);  // "ProfilesSort.lastUpdate"
QString textForm(SortMode value);      // "SortMode.descending"
