/*
 * Fetches the user's subscription record from the panel and, on request, has it kept in the
 * CacheManager before returning it. getSubscriptions goes through m_fetch, handing it the API
 * session and a function that starts fetchRecord.
 */
#include "features/panel/subscribe/subscribe_repository.h"

#include "features/panel/cache/cache_manager.h"
#include "features/panel/http/api_provider.h"
#include "features/panel/http/panel_call.h"

#include "core/container/app_container.h"

namespace {

QCoro::Task<Result<SubscribeEntity, UserFailure>> fetchRecord(ApiProvider &api) {
    QCoro::Task<Result<SubscribeEntity, UserFailure>> calling =
        panelCall<SubscribeEntity, UserFailure>(api, UserGetSubscribeRequest(), panelRecord<SubscribeEntity>);
    Result<SubscribeEntity, UserFailure> result = co_await std::move(calling);
    co_return unexpectedOnly(std::move(result));
}

}  // namespace

std::unique_ptr<SubscribeRepository> SubscribeRepository::create(AppContainer &container) {
    return std::make_unique<SubscribeRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

QCoro::Task<Result<SubscribeEntity, UserFailure>> SubscribeRepositoryImpl::getSubscriptions(bool forceCache) {
    // Taken before the first await, so the code after it does not reach through `this`.
    CacheManager *cache = &m_cache;
    QCoro::Task<Result<SubscribeEntity, UserFailure>> joined =
        m_fetch.join(m_api.session(), [api = &m_api] { return fetchRecord(*api); });
    Result<SubscribeEntity, UserFailure> record = co_await std::move(joined);
    // The flag decides about writing, not reading: without it the record is returned and the cache
    // is left alone, and in neither case is the cache read here.
    if (!forceCache)
        co_return record;
    QCoro::Task<Result<SubscribeEntity, UserFailure>> keeping =
        keptFirst(std::move(record), [cache](const SubscribeEntity &kept) { return cache->setSubscriptionData(kept); });
    co_return co_await std::move(keeping);
}
