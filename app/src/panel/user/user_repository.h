#pragma once

#include "panel/user/gust_config_entity.h"
#include "panel/user/token_entity.h"
#include "panel/user/user_config_entity.h"
#include "panel/user/user_failure.h"

#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class ApiProvider;
class AppContainer;
class CacheManager;

// The panel calls about the user's identity. Each call sends once. Every failure is
// UserUnexpectedFailure; when the panel or the HTTP layer answered with an error, it carries
// UserExceptionError with that text. Nothing here throws or logs.
class UserRepository {
public:
    virtual ~UserRepository() = default;
    static std::unique_ptr<UserRepository> create(AppContainer &container);

    // Stores the answer's auth_data as the token and waits for it: no stored token, no success.
    virtual QCoro::Task<Result<TokenEntity, UserFailure>> login(QString email, QString password) = 0;
    virtual QCoro::Task<Result<void, UserFailure>> addAccount(QString email, QString password, QString emailCode, QString inviteCode) = 0;
    virtual QCoro::Task<Result<void, UserFailure>> passportAuthForget(QString email, QString password, QString emailCode) = 0;
    virtual QCoro::Task<Result<void, UserFailure>> sendEmail(QString email) = 0;
    // Also starts keeping the record in the panel cache.
    virtual QCoro::Task<Result<UserConfigEntity, UserFailure>> getUserConfig() = 0;
    virtual QCoro::Task<Result<void, UserFailure>> updatePassword(QString oldPassword, QString newPassword) = 0;
    virtual QCoro::Task<Result<GustConfigEntity, UserFailure>> getGustConfig() = 0;
};

class UserRepositoryImpl : public UserRepository {
public:
    UserRepositoryImpl(ApiProvider &api, CacheManager &cache) : m_api(api), m_cache(cache) {}

    QCoro::Task<Result<TokenEntity, UserFailure>> login(QString email, QString password) override;
    QCoro::Task<Result<void, UserFailure>> addAccount(QString email, QString password, QString emailCode, QString inviteCode) override;
    QCoro::Task<Result<void, UserFailure>> passportAuthForget(QString email, QString password, QString emailCode) override;
    QCoro::Task<Result<void, UserFailure>> sendEmail(QString email) override;
    QCoro::Task<Result<UserConfigEntity, UserFailure>> getUserConfig() override;
    QCoro::Task<Result<void, UserFailure>> updatePassword(QString oldPassword, QString newPassword) override;
    QCoro::Task<Result<GustConfigEntity, UserFailure>> getGustConfig() override;

    // The texts of a JSON list's elements, in order; anything else gives none.
    static QStringList getWhiteList(const nlohmann::json &value);

private:
    ApiProvider &m_api;
    CacheManager &m_cache;
};
