#pragma once

#include "features/panel/user/gust_config_entity.h"
#include "features/panel/user/token_entity.h"
#include "features/panel/user/user_config_entity.h"
#include "features/panel/user/user_failure.h"

#include "core/failure/exception_handler.h"

#include <QString>
#include <memory>

class ApiProvider;
class AppContainer;
class CacheManager;

// The panel calls about the user's identity. Each operation is a deferred result: nothing is
// sent before it runs, and each run sends anew. Every failure is UserUnexpectedFailure; when
// the panel or the HTTP layer answered with an error, it carries UserExceptionError with that
// text. Nothing here throws or logs.
class UserRepository {
public:
    template <class T>
    using Op = ExceptionHandler::Guarded<T, UserFailure>;

    virtual ~UserRepository() = default;
    static std::unique_ptr<UserRepository> create(AppContainer &container);

    // Stores the answer's auth_data as the token and waits for it: no stored token, no success.
    virtual Op<TokenEntity> login(QString email, QString password) = 0;
    virtual Op<void> addAccount(QString email, QString password, QString emailCode, QString inviteCode) = 0;
    virtual Op<void> passportAuthForget(QString email, QString password, QString emailCode) = 0;
    virtual Op<void> sendEmail(QString email) = 0;
    // Also starts keeping the record in the panel cache.
    virtual Op<UserConfigEntity> getUserConfig() = 0;
    virtual Op<void> updatePassword(QString oldPassword, QString newPassword) = 0;
    virtual Op<GustConfigEntity> getGustConfig() = 0;
};

class UserRepositoryImpl : public UserRepository {
public:
    UserRepositoryImpl(ApiProvider &api, CacheManager &cache) : m_api(api), m_cache(cache) {}

    Op<TokenEntity> login(QString email, QString password) override;
    Op<void> addAccount(QString email, QString password, QString emailCode, QString inviteCode) override;
    Op<void> passportAuthForget(QString email, QString password, QString emailCode) override;
    Op<void> sendEmail(QString email) override;
    Op<UserConfigEntity> getUserConfig() override;
    Op<void> updatePassword(QString oldPassword, QString newPassword) override;
    Op<GustConfigEntity> getGustConfig() override;

    // The texts of a JSON list's elements, in order; anything else gives none.
    static QStringList getWhiteList(const nlohmann::json &value);

private:
    ApiProvider &m_api;
    CacheManager &m_cache;
};
