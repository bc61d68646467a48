#include "panel/account/account_repository.h"

#include "panel/account/account_requests.h"
#include "panel/cache/cache_manager.h"
#include "panel/http/api_provider.h"
#include "panel/http/panel_call.h"

#include "core/container/app_container.h"

namespace {

// The account read from the answer; with a cache, kept there before it is answered.
QCoro::Task<AccountEntity> readAccount(CacheManager *cache, nlohmann::json data) {
    const AccountEntity account = panelRecord<AccountEntity>(data);
    if (cache) {
        QCoro::Task<void> stored = cache->setUserData(account);
        co_await std::move(stored);
    }
    co_return account;
}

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
    CacheManager *cache = forceCache ? &m_cache : nullptr;
    return accountCall<AccountEntity>(m_api, [cache](const nlohmann::json &data) { return readAccount(cache, data); });
}

QCoro::Task<Result<bool, AccountFailure>> AccountRepositoryImpl::validateToken() {
    return accountCall<bool>(m_api, [](const nlohmann::json &) { return true; });
}
