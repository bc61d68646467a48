/*
 * Carries the panel calls about the user's identity, such as sign-in, registration, password
 * changes and the two configurations. Each operation wraps a coroutine lambda in exceptionHandler;
 * when it runs, call() sends the request and either returns the data or throws, and what is thrown
 * becomes a UserFailure through toUserFailure. login and getUserConfig also write to the
 * CacheManager. The lambdas hold pointers to the ApiProvider and the cache, not to the repository,
 * so those two must outlive a run.
 */
#include "features/panel/user/user_repository.h"

#include "features/panel/cache/cache_manager.h"
#include "features/panel/http/api_provider.h"
#include "features/panel/user/user_requests.h"

#include "core/container/app_container.h"
#include "core/utils/json_read.h"

#include <stdexcept>

namespace {

template <class T>
using UserOutcome = QCoro::Task<Result<T, UserFailure>>;

// Wraps whatever was caught in the unexpected case, including the UserFailure that call() throws,
// whose message travels inside `error`.
UserFailure toUserFailure(const ErrorObject &error, const std::optional<QString> &stackTrace) {
    return UserFailure::unexpected(error, stackTrace);
}

// The answer's data; an error answer is raised as the family's message case.
QCoro::Task<nlohmann::json> call(ApiProvider &api, BaseRequest request) {
    // An error answer is thrown and not returned, so the lines after a `co_await call(...)` run
    // for a good answer only and need no check of their own.
    const APIResponse response = co_await api.request(std::move(request));
    if (const APIError *error = response.error())
        throw UserFailure(UserExceptionError(error->errorMessage));
    co_return response.success()->value;
}

// Hands back a reference and not a copy, so callers first keep the answer in a local that lives
// while fromJson reads it.
const nlohmann::json &dataObject(const nlohmann::json &data) { return json_read::object(data, "the panel's data"); }

std::string utf8(const QString &text) { return text.toStdString(); }

}  // namespace

std::unique_ptr<UserRepository> UserRepository::create(AppContainer &container) {
    return std::make_unique<UserRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

UserRepository::Op<TokenEntity> UserRepositoryImpl::login(QString email, QString password) {
    ApiProvider *api = &m_api;
    CacheManager *cache = &m_cache;
    // The texts are captured by copy because the operation runs after login has returned, and they
    // are not moved from, so a second run finds them intact. Captures belong to the lambda object,
    // not to the coroutine frame, so that object has to live until the run ends.
    return ExceptionHandler::exceptionHandler(
        [api, cache, email, password]() -> UserOutcome<TokenEntity> {
            LoginRequest request;
            request.addParam(QStringLiteral("email"), utf8(email)).addParam(QStringLiteral("password"), utf8(password));
            const nlohmann::json data = co_await call(*api, request);
            const TokenEntity token = TokenEntity::fromJson(dataObject(data));
            const QString authData = token.authData;
            // An empty auth_data is still a text and passes fromJson. Refusing it before setToken
            // keeps it from replacing a token stored earlier.
            if (authData.isEmpty())
                throw std::runtime_error("the sign-in answer holds no token");
            const Result<void, QString> stored = co_await cache->setToken(authData);
            // The panel has accepted the sign-in by now, but a failed write still fails the whole
            // operation, with the cache's reason in the text.
            if (!stored)
                throw std::runtime_error("the sign-in could not be kept: the token was not stored: " +
                                         stored.error().toStdString());
            co_return token;
        },
        toUserFailure);
}

UserRepository::Op<void> UserRepositoryImpl::addAccount(QString email, QString password, QString emailCode,
                                                         QString inviteCode) {
    ApiProvider *api = &m_api;
    return ExceptionHandler::exceptionHandler(
        [api, email, password, emailCode, inviteCode]() -> UserOutcome<void> {
            RegisterRequest request;
            // The e-mail code and the invite code are sent even when empty; deciding whether they
            // are required is left to the panel.
            request.addParam(QStringLiteral("email"), utf8(email))
                .addParam(QStringLiteral("password"), utf8(password))
                .addParam(QStringLiteral("email_code"), utf8(emailCode))
                .addParam(QStringLiteral("invite_code"), utf8(inviteCode));
            // The returned data is dropped: an answer that is not an error counts as success,
            // whatever it holds.
            co_await call(*api, request);
            co_return Result<void, UserFailure>();
        },
        toUserFailure);
}

UserRepository::Op<void> UserRepositoryImpl::passportAuthForget(QString email, QString password, QString emailCode) {
    ApiProvider *api = &m_api;
    return ExceptionHandler::exceptionHandler(
        [api, email, password, emailCode]() -> UserOutcome<void> {
            // Unlike login, this operation does not touch the CacheManager, so a stored token
            // stays as it is.
            PassportAuthForgetRequest request;
            request.addParam(QStringLiteral("email"), utf8(email))
                .addParam(QStringLiteral("password"), utf8(password))
                .addParam(QStringLiteral("email_code"), utf8(emailCode));
            co_await call(*api, request);
            co_return Result<void, UserFailure>();
        },
        toUserFailure);
}

UserRepository::Op<void> UserRepositoryImpl::sendEmail(QString email) {
    ApiProvider *api = &m_api;
    return ExceptionHandler::exceptionHandler(
        [api, email]() -> UserOutcome<void> {
            EmailRequest request;
            request.addParam(QStringLiteral("email"), utf8(email)).addParam(QStringLiteral("recaptcha_data"), "");
            co_await call(*api, request);
            co_return Result<void, UserFailure>();
        },
        toUserFailure);
}

UserRepository::Op<UserConfigEntity> UserRepositoryImpl::getUserConfig() {
    ApiProvider *api = &m_api;
    CacheManager *cache = &m_cache;
    return ExceptionHandler::exceptionHandler(
        [api, cache]() -> UserOutcome<UserConfigEntity> {
            UserConfigRequest request;
            const nlohmann::json data = co_await call(*api, request);
            const UserConfigEntity config = UserConfigEntity::fromJson(dataObject(data));
            // Reached only after fromJson has accepted the data, so a record of the wrong shape is
            // not cached. Unlike setToken in login, the call is not awaited and its outcome does
            // not affect the result.
            cache->setConfigDat(config);
            co_return config;
        },
        toUserFailure);
}

UserRepository::Op<void> UserRepositoryImpl::updatePassword(QString oldPassword, QString newPassword) {
    ApiProvider *api = &m_api;
    return ExceptionHandler::exceptionHandler(
        [api, oldPassword, newPassword]() -> UserOutcome<void> {
            UpdatePasswordRequest request;
            request.addParam(QStringLiteral("old_password"), utf8(oldPassword))
                .addParam(QStringLiteral("new_password"), utf8(newPassword));
            // A refused old password has no case of its own: it arrives like other error answers,
            // as the panel's message.
            co_await call(*api, request);
            co_return Result<void, UserFailure>();
        },
        toUserFailure);
}

UserRepository::Op<GustConfigEntity> UserRepositoryImpl::getGustConfig() {
    ApiProvider *api = &m_api;
    return ExceptionHandler::exceptionHandler(
        [api]() -> UserOutcome<GustConfigEntity> {
            GustConfigRequest request;
            const nlohmann::json data = co_await call(*api, request);
            GustConfigEntity config = GustConfigEntity::fromJson(dataObject(data));
            // Replaces whatever fromJson left in whitelist. A suffix list of two texts gives those
            // two in order, while a value of 0 gives an empty list, so after this line whitelist
            // is set in either case.
            config.whitelist = getWhiteList(config.emailWhitelistSuffix);
            co_return config;
        },
        toUserFailure);
}

QStringList UserRepositoryImpl::getWhiteList(const nlohmann::json &value) {
    // A throwaway entity lends its withSuffixWhitelist, so the rule for what counts as a suffix
    // list stays in one place.
    GustConfigEntity probe;
    probe.emailWhitelistSuffix = value;
    return probe.withSuffixWhitelist().whitelist.value_or(QStringList());
}
