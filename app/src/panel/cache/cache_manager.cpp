#include "panel/cache/cache_manager.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/preferences/json_preferences.h"
#include "core/utils/value_text.h"
#include "core/platform/secure_store.h"

namespace {
// Whether the secure store may hold a token: true from before a token is written, false once a
// removal was taken or a read found none; absent is unknown (a file of an older client), or
// none when there was no preferences file at all (a client that never ran here kept nothing).
// Only none lets the start-up check skip the secure store, whose first use may take a while (a
// keyring opening its session). Not a secret: it says only whether one may be kept.
const QString kTokenKept = QStringLiteral("secure_store.token_kept");
}  // namespace

QString storeKeyText(StoreKey key) {
    switch (key) {
    case StoreKey::token: return QStringLiteral("StoreKey.token");
    case StoreKey::email: return QStringLiteral("StoreKey.email");
    case StoreKey::password: return QStringLiteral("StoreKey.password");
    case StoreKey::user: return QStringLiteral("StoreKey.user");
    case StoreKey::userConfig: return QStringLiteral("StoreKey.userConfig");
    case StoreKey::subscribe: return QStringLiteral("StoreKey.subscribe");
    case StoreKey::baseUrl: return QStringLiteral("StoreKey.baseUrl");
    case StoreKey::subscribeDataHash: return QStringLiteral("StoreKey.subscribeDataHash");
    case StoreKey::socks: return QStringLiteral("StoreKey.socks");
    case StoreKey::autoProfileId: return QStringLiteral("StoreKey.autoProfileId");
    }
    return {};
}

CacheManager::CacheManager(JsonPreferences &preferences, SecureStore &secrets)
    : m_preferences(preferences), m_secrets(secrets) {}

std::unique_ptr<CacheManager> CacheManager::create(AppContainer &container) {
    return std::make_unique<CacheManager>(container.get<JsonPreferences>(), container.get<SecureStore>());
}

bool CacheManager::isSecret(const QString &key) {
    return key == storeKeyText(StoreKey::token) || key == storeKeyText(StoreKey::password) ||
           key == storeKeyText(StoreKey::user) || key == storeKeyText(StoreKey::subscribe);
}

QString CacheManager::codeKey(const QString &name) { return QStringLiteral("panel_code/") + name; }

QCoro::Task<Result<void, QString>> CacheManager::writeSecret(QString key, std::optional<QString> value) {
    const quint64 serial = ++m_serial;
    m_pending.insert(key, Pending{value, serial});
    if (key == storeKeyText(StoreKey::user) || key == storeKeyText(StoreKey::subscribe))
        Q_EMIT accountRecordsChanged();
    const bool token = key == storeKeyText(StoreKey::token);
    // Marked before the write: a token the store keeps is never skipped at the next start.
    if (token && value && !m_preferences.putBool(kTokenKept, true))
        log().warning(QStringLiteral("the mark of a kept token was not stored: the next start may ask to sign in again"));
    Result<void, QString> written;
    if (value) {
        const QString text = *value;
        written = co_await m_secrets.write(key, text);
    } else {
        written = co_await m_secrets.remove(key);
    }
    // A lost "none kept" only costs the next start a read: it goes with the next save.
    if (token && !value && written)
        m_preferences.putBoolLater(kTokenKept, false);
    if (const auto it = m_pending.constFind(key); it != m_pending.cend() && it->serial == serial)
        m_pending.erase(it);
    if (!written)
        log().warning(QStringLiteral("could not %1 the secure entry [%2]").arg(value ? "write" : "remove", key),
                      written.error());
    co_return written;
}

QCoro::Task<std::optional<QString>> CacheManager::readSecret(QString key) {
    if (const auto it = m_pending.constFind(key); it != m_pending.cend())
        co_return it->value;
    const auto stored = co_await readStored(std::move(key));
    co_return stored.value_or(std::nullopt);
}

QCoro::Task<Result<std::optional<QString>, QString>> CacheManager::readStored(QString key) {
    auto stored = co_await m_secrets.read(key);
    if (!stored)
        log().warning(QStringLiteral("could not read the secure entry [%1]").arg(key), stored.error());
    co_return stored;
}

void CacheManager::issueSecret(const QString &key, std::optional<QString> value) {
    auto write = [](CacheManager *self, QString key, std::optional<QString> value) -> QCoro::Task<void> {
        co_await self->writeSecret(std::move(key), std::move(value));
    };
    runDetached(write(this, key, std::move(value)), QStringLiteral("writing the secure entry [%1]").arg(key));
}

QCoro::Task<Result<void, QString>> CacheManager::setToken(QString token) {
    const QString key = storeKeyText(StoreKey::token);
    std::optional<QString> value = std::move(token);
    co_return co_await writeSecret(key, std::move(value));
}

QCoro::Task<QString> CacheManager::getToken() {
    const QString key = storeKeyText(StoreKey::token);
    if (const auto it = m_pending.constFind(key); it != m_pending.cend())
        co_return it->value.value_or(QString());
    std::optional<bool> kept = m_preferences.getBool(kTokenKept);
    if (!kept && m_preferences.isNew()) {
        kept = false;
        m_preferences.putBoolLater(kTokenKept, false);
    }
    if (kept == false)
        co_return QString();  // none kept: the secure store is not asked
    const quint64 writesBefore = m_serial;
    const auto stored = co_await readStored(key);
    if (!stored)
        co_return QString();
    // Found none, and nothing was written meanwhile (a token written during the read may be
    // what the read missed).
    if (!*stored && m_serial == writesBefore)
        m_preferences.putBoolLater(kTokenKept, false);
    co_return stored->value_or(QString());
}

void CacheManager::saveCacheCredentials(const QString &email, const QString &password, bool remember) {
    const QString emailKey = storeKeyText(StoreKey::email);
    const QString passwordKey = storeKeyText(StoreKey::password);
    if (remember) {
        issueSecret(passwordKey, password);
        m_preferences.putString(emailKey, email);
    } else {
        issueSecret(passwordKey, std::nullopt);
        m_preferences.remove(emailKey);
    }
}

QCoro::Task<QMap<QString, QString>> CacheManager::loadCacheCredentials() {
    const QString emailKey = storeKeyText(StoreKey::email);
    const QString passwordKey = storeKeyText(StoreKey::password);
    const QString email = m_preferences.getString(emailKey);
    if (email.isEmpty())
        co_return {};
    const std::optional<QString> password = co_await readSecret(passwordKey);
    if (!password || password->isEmpty())
        co_return {};
    QMap<QString, QString> out;
    out.insert(emailKey, email);
    out.insert(passwordKey, *password);
    co_return out;
}

void CacheManager::remove(const QString &key) {
    if (isSecret(key))
        issueSecret(key, std::nullopt);
    else
        m_preferences.remove(key);
}

QCoro::Task<void> CacheManager::writeSecretRecord(QString key, nlohmann::ordered_json json) {
    std::optional<QString> text = QString::fromStdString(json.dump());
    co_await writeSecret(std::move(key), std::move(text));
}

template <class R>
QCoro::Task<std::optional<R>> CacheManager::readSecretRecord(QString key) {
    const std::optional<QString> text = co_await readSecret(key);
    const std::optional<nlohmann::json> object = JsonPreferences::decodeObject(text.value_or(QString()), key);
    if (!object)
        co_return std::nullopt;
    co_return R::fromJson(*object);
}

QCoro::Task<void> CacheManager::setUserData(AccountEntity record) {
    return writeSecretRecord(storeKeyText(StoreKey::user), record.toJson());
}

QCoro::Task<std::optional<AccountEntity>> CacheManager::getUserData() {
    return readSecretRecord<AccountEntity>(storeKeyText(StoreKey::user));
}

void CacheManager::setConfigDat(const UserConfigEntity &record) {
    m_preferences.putRecord(storeKeyText(StoreKey::userConfig), record);
}

std::optional<UserConfigEntity> CacheManager::getUserConfig() const {
    return m_preferences.getRecord<UserConfigEntity>(storeKeyText(StoreKey::userConfig));
}

QCoro::Task<void> CacheManager::setSubscriptionData(SubscribeEntity record) {
    return writeSecretRecord(storeKeyText(StoreKey::subscribe), record.toJson());
}

QCoro::Task<std::optional<SubscribeEntity>> CacheManager::getSubscriptionData() {
    return readSecretRecord<SubscribeEntity>(storeKeyText(StoreKey::subscribe));
}

bool CacheManager::setBaseUrl(const QString &url) { return m_preferences.putString(storeKeyText(StoreKey::baseUrl), url); }

QString CacheManager::getBaseUrl() const { return m_preferences.getString(storeKeyText(StoreKey::baseUrl)); }

void CacheManager::setCodeData(const nlohmann::ordered_json &object) {
    if (!object.is_object())
        return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto &value = it.value();
        const QString text = value.is_string()  ? QString::fromStdString(value.get<std::string>())
                             : value.is_null() ? QString()
                                               : jsonValueText(value);
        setCode(QString::fromStdString(it.key()), text);
    }
}

void CacheManager::setCode(const QString &key, const QString &value) {
    // The subscription's content hash only spares a download: a lost or torn one reads as
    // changed and costs one refresh, so it is not worth a disk sync of its own.
    if (key == storeKeyText(StoreKey::subscribeDataHash))
        m_preferences.putStringLater(codeKey(key), value);
    else
        m_preferences.putString(codeKey(key), value);
}

QString CacheManager::getCodeData(const QString &key) const { return m_preferences.getString(codeKey(key)); }

void CacheManager::removeCode(const QString &key) { m_preferences.remove(codeKey(key)); }

void CacheManager::cleanCurrentData() {
    remove(storeKeyText(StoreKey::token));
    remove(storeKeyText(StoreKey::user));
    remove(storeKeyText(StoreKey::userConfig));
    remove(storeKeyText(StoreKey::subscribe));
}

#include "moc_cache_manager.cpp"
