/*
 * Asks the panel for the user's data and hands the answer on as a Result. Both operations share
 * one request helper that throws on an error answer, and both run inside
 * ExceptionHandler::exceptionHandler, which is given toAccountFailure to build the failure.
 * Checking a token is the same request with its data dropped.
 */
#include "features/panel/account/account_repository.h"

#include "features/panel/account/account_requests.h"
#include "features/panel/cache/cache_manager.h"
#include "features/panel/http/api_provider.h"

#include "core/container/app_container.h"
#include "core/utils/json_read.h"

namespace {

template <class T>
using Outcome = QCoro::Task<Result<T, AccountFailure>>;

AccountFailure toAccountFailure(const ErrorObject &error, const std::optional<QString> &stackTrace) {
    return AccountFailure::unexpected(error, stackTrace);
}

// The answer's data; an error answer is raised as the family's message case.
QCoro::Task<nlohmann::json> fetchInfo(ApiProvider &api) {
    UserInfoRequest request;
    QCoro::Task<APIResponse> sent = api.request(std::move(request));
    const APIResponse response = co_await std::move(sent);
    if (const APIError *error = response.error())
        throw AccountFailure(AccountExceptionError(error->errorMessage));
    co_return response.success()->value;
}

}  // namespace

std::unique_ptr<AccountRepository> AccountRepository::create(AppContainer &container) {
    return std::make_unique<AccountRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

AccountRepository::Op<AccountEntity> AccountRepositoryImpl::getAccountInfo(bool forceCache) {
    // The lambda takes pointers to the services and not this, so the request does not depend on
    // the repository object. cache and forceCache are read after the first suspension, so the
    // closure has to live until the task ends.
    ApiProvider *api = &m_api;
    CacheManager *cache = &m_cache;
    return ExceptionHandler::exceptionHandler(
        [api, cache, forceCache]() -> Outcome<AccountEntity> {
            const nlohmann::json data = co_await fetchInfo(*api);
            const AccountEntity account = AccountEntity::fromJson(json_read::object(data, "the panel's data"));
            // The cache write is awaited before the entity is returned, so a throw from it fails
            // the whole call.
            if (forceCache) {
                QCoro::Task<void> stored = cache->setUserData(account);
                co_await std::move(stored);
            }
            co_return account;
        },
        toAccountFailure);
}

AccountRepository::Op<bool> AccountRepositoryImpl::validateToken() {
    ApiProvider *api = &m_api;
    return ExceptionHandler::exceptionHandler(
        [api]() -> Outcome<bool> {
            // An error answer throws here, so a refused token arrives as a failure and not as
            // false.
            co_await fetchInfo(*api);
            co_return true;
        },
        toAccountFailure);
}
