#include "features/panel/subscribe/subscribe_repository.h"

#include "features/panel/cache/cache_manager.h"
#include "features/panel/http/api_provider.h"

#include "core/container/app_container.h"
#include "core/utils/json_read.h"

std::unique_ptr<SubscribeRepository> SubscribeRepository::create(AppContainer &container) {
    return std::make_unique<SubscribeRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

ExceptionHandler::Guarded<SubscribeEntity, UserFailure> SubscribeRepositoryImpl::getSubscriptions(bool forceCache) {
    ApiProvider *api = &m_api;
    CacheManager *cache = &m_cache;
    return ExceptionHandler::exceptionHandler(
        [api, cache, forceCache]() -> QCoro::Task<Result<SubscribeEntity, UserFailure>> {
            UserGetSubscribeRequest request;
            const APIResponse response = co_await api->request(std::move(request));
            if (const APIError *error = response.error())
                throw UserFailure(UserExceptionError(error->errorMessage));
            const nlohmann::json &data = json_read::object(response.success()->value, "the panel's data");
            SubscribeEntity record = SubscribeEntity::fromJson(data);
            if (forceCache)
                co_await cache->setSubscriptionData(record);
            co_return record;
        },
        [](const ErrorObject &error, const std::optional<QString> &stackTrace) {
            return UserFailure::unexpected(error, stackTrace);
        });
}
