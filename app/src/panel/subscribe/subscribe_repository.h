#pragma once

#include "panel/account/subscribe_entity.h"
#include "panel/http/api_provider.h"
#include "panel/http/base_request.h"
#include "panel/user/user_failure.h"

#include "core/async/shared_read.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <memory>

class AppContainer;
class CacheManager;

struct UserGetSubscribeRequest : BaseRequest {
    UserGetSubscribeRequest() : BaseRequest(QStringLiteral("/api/v1/user/getSubscribe"), HttpMethod::GET, true) {}
};

// The user's subscription record from the panel. Calls made while one is under way for the
// same session share its exchange (the holders of the home screen all ask at once); each
// caller still caches the record as it asked. Every failure is UserUnexpectedFailure; a panel
// or HTTP layer error carries UserExceptionError with its text. A record of the wrong shape
// fails before anything is cached.
class SubscribeRepository {
public:
    virtual ~SubscribeRepository() = default;
    static std::unique_ptr<SubscribeRepository> create(AppContainer &container);

    // `forceCache`: the record, as fetched (display fields null), is kept under
    // "StoreKey.subscribe" before it is yielded.
    virtual QCoro::Task<Result<SubscribeEntity, UserFailure>> getSubscriptions(bool forceCache = false) = 0;
};

class SubscribeRepositoryImpl : public SubscribeRepository {
public:
    SubscribeRepositoryImpl(ApiProvider &api, CacheManager &cache) : m_api(api), m_cache(cache) {}
    QCoro::Task<Result<SubscribeEntity, UserFailure>> getSubscriptions(bool forceCache) override;

private:
    ApiProvider &m_api;
    CacheManager &m_cache;
    SharedRead<Result<SubscribeEntity, UserFailure>, ApiProvider::SessionKey> m_reads;
};
