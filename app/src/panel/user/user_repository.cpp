/*
 * Turns each user operation into one panel request: a method fills a request object and hands it
 * to userCall with a reader for the answer's data, and the caller awaits a value or a UserFailure.
 * Sign-in and the settings call also write to the shared CacheManager, from inside their readers
 * and so only once an answer has arrived. The API provider and the cache are held by reference and
 * must outlive the repository and its running tasks.
 */
#include "panel/user/user_repository.h"

#include "panel/cache/cache_manager.h"
#include "panel/http/api_provider.h"
#include "panel/http/panel_call.h"
#include "panel/user/user_requests.h"

#include "core/container/app_container.h"

#include <stdexcept>

namespace {

std::string utf8(const QString &text) { return text.toStdString(); }

// The token read from the answer, kept in the secure store before it counts.
QCoro::Task<TokenEntity> keepToken(CacheManager &cache, nlohmann::json data) {
    const TokenEntity token = panelRecord<TokenEntity>(data);
    const QString authData = token.authData;
    // A present but empty text counts as a failed sign-in too, so it never reaches the store.
    if (authData.isEmpty())
        throw std::runtime_error("the sign-in answer holds no token");
    const Result<void, QString> stored = co_await cache.setToken(authData);
    if (!stored)
        throw std::runtime_error("the sign-in could not be kept: the token was not stored: " + stored.error().toStdString());
    co_return token;
}

// The shared path of the calls: panelCall sends the request and applies the reader, then
// unexpectedOnly narrows the failure. Request and reader are taken by value because the coroutine
// may still need them after the calling method has returned.
template <class T, class Read>
QCoro::Task<Result<T, UserFailure>> userCall(ApiProvider &api, BaseRequest request, Read read) {
    QCoro::Task<Result<T, UserFailure>> calling = panelCall<T, UserFailure>(api, std::move(request), std::move(read));
    Result<T, UserFailure> result = co_await std::move(calling);
    co_return unexpectedOnly(std::move(result));
}

}  // namespace

std::unique_ptr<UserRepository> UserRepository::create(AppContainer &container) {
    return std::make_unique<UserRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

// Not a coroutine itself: the request is complete before the task is returned. The reader captures
// the cache's address instead of this, so the task does not depend on the repository object
// staying alive.
QCoro::Task<Result<TokenEntity, UserFailure>> UserRepositoryImpl::login(QString email, QString password) {
    LoginRequest request;
    request.addParam(QStringLiteral("email"), utf8(email)).addParam(QStringLiteral("password"), utf8(password));
    CacheManager *cache = &m_cache;
    return userCall<TokenEntity>(m_api, std::move(request),
                                 [cache](const nlohmann::json &data) { return keepToken(*cache, data); });
}

QCoro::Task<Result<void, UserFailure>> UserRepositoryImpl::addAccount(QString email, QString password, QString emailCode,
                                                         QString inviteCode) {
    // All four parameters are added whatever they hold, an empty inviteCode included; nothing is
    // checked here.
    RegisterRequest request;
    request.addParam(QStringLiteral("email"), utf8(email))
        .addParam(QStringLiteral("password"), utf8(password))
        .addParam(QStringLiteral("email_code"), utf8(emailCode))
        .addParam(QStringLiteral("invite_code"), utf8(inviteCode));
    return userCall<void>(m_api, std::move(request), ignorePanelData);
}

QCoro::Task<Result<void, UserFailure>> UserRepositoryImpl::passportAuthForget(QString email, QString password, QString emailCode) {
    PassportAuthForgetRequest request;
    request.addParam(QStringLiteral("email"), utf8(email))
        .addParam(QStringLiteral("password"), utf8(password))
        .addParam(QStringLiteral("email_code"), utf8(emailCode));
    return userCall<void>(m_api, std::move(request), ignorePanelData);
}

QCoro::Task<Result<void, UserFailure>> UserRepositoryImpl::sendEmail(QString email) {
    EmailRequest request;
    request.addParam(QStringLiteral("email"), utf8(email)).addParam(QStringLiteral("recaptcha_data"), "");
    return userCall<void>(m_api, std::move(request), ignorePanelData);
}

QCoro::Task<Result<UserConfigEntity, UserFailure>> UserRepositoryImpl::getUserConfig() {
    CacheManager *cache = &m_cache;
    return userCall<UserConfigEntity>(m_api, UserConfigRequest(), [cache](const nlohmann::json &data) {
        // The record is parsed before the cache is touched: if panelRecord throws, setConfigDat is
        // not reached.
        const UserConfigEntity config = panelRecord<UserConfigEntity>(data);
        cache->setConfigDat(config);
        return config;
    });
}

QCoro::Task<Result<void, UserFailure>> UserRepositoryImpl::updatePassword(QString oldPassword, QString newPassword) {
    UpdatePasswordRequest request;
    request.addParam(QStringLiteral("old_password"), utf8(oldPassword))
        .addParam(QStringLiteral("new_password"), utf8(newPassword));
    return userCall<void>(m_api, std::move(request), ignorePanelData);
}

QCoro::Task<Result<GustConfigEntity, UserFailure>> UserRepositoryImpl::getGustConfig() {
    return userCall<GustConfigEntity>(m_api, GustConfigRequest(), [](const nlohmann::json &data) {
        GustConfigEntity config = panelRecord<GustConfigEntity>(data);
        // whitelist is derived from the suffix member after reading.
        config.whitelist = getWhiteList(config.emailWhitelistSuffix);
        return config;
    });
}

// Borrows a temporary entity so that the list rule stays in withSuffixWhitelist alone; no
// whitelist becomes an empty list.
QStringList UserRepositoryImpl::getWhiteList(const nlohmann::json &value) {
    GustConfigEntity probe;
    probe.emailWhitelistSuffix = value;
    return probe.withSuffixWhitelist().whitelist.value_or(QStringList());
}
