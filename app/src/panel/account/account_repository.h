#pragma once

#include "panel/account/account_entity.h"
#include "panel/account/account_failure.h"
#include "panel/http/api_provider.h"

#include "core/async/shared_read.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <memory>

class AppContainer;
class CacheManager;

// Reads the signed-in user's account from the panel. Reads of the account made while one is
// under way for the same session share its exchange (a sign-in and the home screen it opens
// ask at once); each caller still caches it as it asked. Every failure is
// AccountUnexpectedFailure; when the panel or the HTTP layer answered with an error, it
// carries AccountExceptionError with that text. Nothing here throws or logs.
class AccountRepository {
public:
    virtual ~AccountRepository() = default;
    static std::unique_ptr<AccountRepository> create(AppContainer &container);

    // With `forceCache` the record is stored as "StoreKey.user" before it is answered.
    virtual QCoro::Task<Result<AccountEntity, AccountFailure>> getAccountInfo(bool forceCache = false) = 0;
    // True when the panel accepts the token in use; a refusal is a failure, never false.
    virtual QCoro::Task<Result<bool, AccountFailure>> validateToken() = 0;
};

class AccountRepositoryImpl : public AccountRepository {
public:
    AccountRepositoryImpl(ApiProvider &api, CacheManager &cache) : m_api(api), m_cache(cache) {}

    QCoro::Task<Result<AccountEntity, AccountFailure>> getAccountInfo(bool forceCache = false) override;
    QCoro::Task<Result<bool, AccountFailure>> validateToken() override;

private:
    ApiProvider &m_api;
    CacheManager &m_cache;
    SharedRead<Result<AccountEntity, AccountFailure>, ApiProvider::SessionKey> m_accountReads;
};
