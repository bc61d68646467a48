#pragma once

#include "panel/account/account_entity.h"
#include "panel/account/subscribe_entity.h"
#include "panel/cache/store_key.h"
#include "panel/user/user_config_entity.h"

#include "core/logger/logger.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class AppContainer;
class JsonPreferences;
class SecureStore;

// What the panel client remembers between runs. Secrets (the token, the remembered password,
// the account record and the subscription record, which hold the uuid and the subscription
// link) live in the secure store and never in the preferences file; the rest lives in the
// preferences through the JSON accessor. The panel's code settings have a section of their
// own, so that a setting named like another entry ("StoreKey.baseUrl", "mixed-port") never
// touches it.
//
// Writes marked "issued" are handed to their store and not waited for; a read that follows
// sees them at once. A failed write is logged with its key and otherwise unnoticed, except
// the token's, which its caller waits for. An unreachable secure store reads as nothing
// stored, with a warning naming the key.
class CacheManager : public QObject {
    Q_OBJECT
    VARCEL_INFRA_LOGGER(CacheManager)
public:
    CacheManager(JsonPreferences &preferences, SecureStore &secrets);
    static std::unique_ptr<CacheManager> create(AppContainer &container);

    // Completes when the secure store took the token; a refused write is the failure's text.
    QCoro::Task<Result<void, QString>> setToken(QString token);
    QCoro::Task<QString> getToken();

    // Issued. Remember: the e-mail and the password are kept; else both go.
    void saveCacheCredentials(const QString &email, const QString &password, bool remember);
    // Both texts, keyed by "StoreKey.email" and "StoreKey.password", or nothing unless both
    // are non-empty.
    QCoro::Task<QMap<QString, QString>> loadCacheCredentials();

    // Issued; a secret key is removed from the secure store.
    void remove(const QString &key);

    // The record setters complete when the store took (or refused) the write. The getters
    // answer nothing for a missing or empty entry and throw FormatError for one that is not
    // a JSON object or not the record.
    QCoro::Task<void> setUserData(AccountEntity record);
    QCoro::Task<std::optional<AccountEntity>> getUserData();
    void setConfigDat(const UserConfigEntity &record);
    std::optional<UserConfigEntity> getUserConfig() const;
    QCoro::Task<void> setSubscriptionData(SubscribeEntity record);
    QCoro::Task<std::optional<SubscribeEntity>> getSubscriptionData();

    // Whether the store took the address.
    bool setBaseUrl(const QString &url);
    QString getBaseUrl() const;

    // Each member in order as its text: a text as it is, null as "", a number in decimal,
    // a boolean as "true"/"false", anything else as its JSON text. The subscription's content
    // hash ("StoreKey.subscribeDataHash") is a cache: it reaches the file with the next save,
    // without a disk sync of its own.
    void setCodeData(const nlohmann::ordered_json &object);
    void setCode(const QString &key, const QString &value);
    QString getCodeData(const QString &key) const;
    void removeCode(const QString &key);

    // Issued, in this order: the token, the account, the user configuration, the subscription.
    void cleanCurrentData();

    static bool isSecret(const QString &key);

Q_SIGNALS:
    // The account or the subscription record was written or removed; a read from now on sees it.
    void accountRecordsChanged();

private:
    QCoro::Task<Result<void, QString>> writeSecret(QString key, std::optional<QString> value);
    QCoro::Task<std::optional<QString>> readSecret(QString key);
    // The secure store's own answer, its failure logged with the key.
    QCoro::Task<Result<std::optional<QString>, QString>> readStored(QString key);
    void issueSecret(const QString &key, std::optional<QString> value);
    QCoro::Task<void> writeSecretRecord(QString key, nlohmann::ordered_json json);
    template <class R>
    QCoro::Task<std::optional<R>> readSecretRecord(QString key);
    static QString codeKey(const QString &name);

    struct Pending {
        std::optional<QString> value;  // nothing: removed
        quint64 serial = 0;
    };

    JsonPreferences &m_preferences;
    SecureStore &m_secrets;
    QHash<QString, Pending> m_pending;  // secret writes handed to the store, not yet done
    quint64 m_serial = 0;
};
