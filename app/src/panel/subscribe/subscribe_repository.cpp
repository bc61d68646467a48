/*
 * Reads the subscription record from the panel and, when asked, stores it in the cache. Calls of
 * one session that overlap join a single request, while caching is a separate step that each
 * caller runs for itself.
 */
#include "panel/subscribe/subscribe_repository.h"

#include "panel/cache/cache_manager.h"
#include "panel/http/api_provider.h"
#include "panel/http/panel_call.h"

#include "core/container/app_container.h"

namespace {

QCoro::Task<Result<SubscribeEntity, UserFailure>> readSubscription(ApiProvider &api) {
    QCoro::Task<Result<SubscribeEntity, UserFailure>> calling =
        panelCall<SubscribeEntity, UserFailure>(api, UserGetSubscribeRequest(), panelRecord<SubscribeEntity>);
    Result<SubscribeEntity, UserFailure> result = co_await std::move(calling);
    // Brings the failure to the one kind that this repository reports.
    co_return unexpectedOnly(std::move(result));
}

}  // namespace

std::unique_ptr<SubscribeRepository> SubscribeRepository::create(AppContainer &container) {
    return std::make_unique<SubscribeRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

QCoro::Task<Result<SubscribeEntity, UserFailure>> SubscribeRepositoryImpl::getSubscriptions(bool forceCache) {
    CacheManager *cache = forceCache ? &m_cache : nullptr;
    // The session is the key, so a call made after signing in again does not join a read of the
    // former session. With getSubscriptions(true) and getSubscriptions(false) overlapping, one
    // request serves both and the first alone writes the cache.
    QCoro::Task<Result<SubscribeEntity, UserFailure>> reading =
        m_reads.join(m_api.sessionKey(), [api = &m_api] { return readSubscription(*api); });
    Result<SubscribeEntity, UserFailure> record = co_await std::move(reading);
    // A failed read returns before the cache step, so it does not overwrite the record kept
    // earlier.
    if (!record || !cache)
        co_return record;
    QCoro::Task<Result<SubscribeEntity, UserFailure>> keeping = withStep(
        std::move(record), [cache](const SubscribeEntity &read) { return cache->setSubscriptionData(read); });
    co_return co_await std::move(keeping);
}
