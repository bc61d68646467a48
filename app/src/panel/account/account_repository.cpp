/*
 * Both account operations send the same user-info request and differ in how they read the answer:
 * one builds a record, the other only notes that an answer came. Failures are narrowed in
 * accountCall, so both report them alike.
 */
#include "panel/account/account_repository.h"

#include "panel/account/account_requests.h"
#include "panel/cache/cache_manager.h"
#include "panel/http/api_provider.h"
#include "panel/http/panel_call.h"

#include "core/container/app_container.h"

namespace {

template <class T, class Read>
QCoro::Task<Result<T, AccountFailure>> accountCall(ApiProvider &api, Read read) {
    QCoro::Task<Result<T, AccountFailure>> calling = panelCall<T, AccountFailure>(api, UserInfoRequest(), std::move(read));
    Result<T, AccountFailure> result = co_await std::move(calling);
    co_return unexpectedOnly(std::move(result));
}

}  // namespace

std::unique_ptr<AccountRepository> AccountRepository::create(AppContainer &container) {
    return std::make_unique<AccountRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

QCoro::Task<Result<AccountEntity, AccountFailure>> AccountRepositoryImpl::getAccountInfo(bool forceCache) {
    // Chosen before the first await, so the code after it needs no member of this object.
    CacheManager *cache = forceCache ? &m_cache : nullptr;
    // The session key decides who shares: a read begun under another session is not joined.
    QCoro::Task<Result<AccountEntity, AccountFailure>> reading = m_accountReads.join(
        m_api.sessionKey(), [api = &m_api] { return accountCall<AccountEntity>(*api, panelRecord<AccountEntity>); });
    Result<AccountEntity, AccountFailure> account = co_await std::move(reading);
    if (!account || !cache)
        co_return account;
    // Storing stays outside the shared read, so a caller that wants the record cached gets that
    // even after joining a read started without it.
    QCoro::Task<Result<AccountEntity, AccountFailure>> keeping = withStep(
        std::move(account), [cache](const AccountEntity &read) { return cache->setUserData(read); });
    co_return co_await std::move(keeping);
}

QCoro::Task<Result<bool, AccountFailure>> AccountRepositoryImpl::validateToken() {
    return accountCall<bool>(m_api, [](const nlohmann::json &) { return true; });
}
