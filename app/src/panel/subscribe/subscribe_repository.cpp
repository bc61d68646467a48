#include "panel/subscribe/subscribe_repository.h"

#include "panel/cache/cache_manager.h"
#include "panel/http/api_provider.h"
#include "panel/http/panel_call.h"

#include "core/container/app_container.h"

namespace {

// The record read from the answer; with a cache, kept there before it is yielded.
QCoro::Task<SubscribeEntity> readSubscription(CacheManager *cache, nlohmann::json data) {
    SubscribeEntity record = panelRecord<SubscribeEntity>(data);
    if (cache) {
        QCoro::Task<void> stored = cache->setSubscriptionData(record);
        co_await std::move(stored);
    }
    co_return record;
}

}  // namespace

std::unique_ptr<SubscribeRepository> SubscribeRepository::create(AppContainer &container) {
    return std::make_unique<SubscribeRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

QCoro::Task<Result<SubscribeEntity, UserFailure>> SubscribeRepositoryImpl::getSubscriptions(bool forceCache) {
    CacheManager *cache = forceCache ? &m_cache : nullptr;
    const auto read = [cache](const nlohmann::json &data) { return readSubscription(cache, data); };
    QCoro::Task<Result<SubscribeEntity, UserFailure>> calling =
        panelCall<SubscribeEntity, UserFailure>(m_api, UserGetSubscribeRequest(), read);
    Result<SubscribeEntity, UserFailure> result = co_await std::move(calling);
    co_return unexpectedOnly(std::move(result));
}
