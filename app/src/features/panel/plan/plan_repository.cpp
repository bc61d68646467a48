/*
 * Reads plans and payment methods from the panel and completes them with the cached settings and
 * subscription. The two list reads turn an unsuccessful answer into an empty list, while the
 * single-plan read throws a PlanFailure; a success answer of the wrong shape throws a FormatError.
 * Each read takes what it needs from the object into locals before its first wait and touches no
 * data member afterwards.
 */
#include "features/panel/plan/plan_repository.h"

#include "features/panel/cache/cache_manager.h"
#include "features/panel/http/api_provider.h"
#include "features/panel/plan/plan_requests.h"
#include "features/panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/env/app_config.h"
#include "core/utils/json_read.h"

namespace {

// The data of a success answer as a list of objects, each read as R.
template <class R>
QList<R> readList(const nlohmann::json &data, const char *what) {
    // Strict by design of the checks: null is not a list, and one element that is not an object
    // fails the whole read rather than being skipped.
    if (!data.is_array())
        throw FormatError(std::string("the panel's ") + what + " must be a list");
    QList<R> records;
    for (const nlohmann::json &element : data) {
        if (!element.is_object())
            throw FormatError(std::string("the panel's ") + what + " must be a list of objects");
        records << R::fromJson(element);
    }
    return records;
}

// Without settings the plan keeps the currency fields it was read with. With settings both are
// overwritten, and only the symbol has a default to fall back on.
void applyCurrency(UserPlanEntity &plan, const std::optional<UserConfigEntity> &config) {
    if (!config)
        return;
    plan.currency = config->currency;
    plan.currencySymbol = PlanRepositoryImpl::currencySymbol(config);
}

}  // namespace

std::unique_ptr<PlanRepository> PlanRepository::create(AppContainer &container) {
    return std::make_unique<PlanRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>(),
                                                AppConfig::codeMobilePayment());
}

QString PlanRepositoryImpl::currencySymbol(const std::optional<UserConfigEntity> &config) {
    // The default covers both missing settings and settings without a symbol; a symbol that is set
    // but empty is kept.
    return config && config->currencySymbol ? *config->currencySymbol : kDefaultCurrencySymbol;
}

// All or nothing: one line that cannot be read drops the whole list, so [{...}, 5] gives no list
// at all. A bare value such as 7 is not empty() and iterates as a single element, which the object
// test then rejects.
std::optional<QList<PlanContentEntity>> PlanRepositoryImpl::contentList(const std::optional<QString> &content) {
    const nlohmann::json lines = panel_format::isJson(content);
    if (lines.empty())
        return std::nullopt;
    QList<PlanContentEntity> list;
    for (const nlohmann::json &line : lines) {
        if (!line.is_object())
            return std::nullopt;
        try {
            list << PlanContentEntity::fromJson(line);
        } catch (const FormatError &) {
            return std::nullopt;
        }
    }
    return list;
}

QCoro::Task<QList<UserPlanEntity>> PlanRepositoryImpl::selectAll() {
    CacheManager &cache = m_cache;
    PlanRequest request;
    QCoro::Task<APIResponse> sent = m_api.request(std::move(request));
    const APIResponse response = co_await std::move(sent);
    const APISuccess *success = response.success();
    if (!success)
        co_return QList<UserPlanEntity>();
    QList<UserPlanEntity> plans = readList<UserPlanEntity>(success->value, "plans");

    // The record holds the subscription's token and link: only its plan id is logged.
    const std::optional<SubscribeEntity> subscription = co_await cache.getSubscriptionData();
    const std::optional<qint64> currentPlanId = subscription ? subscription->planId : std::nullopt;
    log().info(QStringLiteral("currentPlanId get ") +
               (currentPlanId ? QString::number(*currentPlanId) : QStringLiteral("null")));
    const std::optional<UserConfigEntity> config = cache.getUserConfig();
    for (UserPlanEntity &plan : plans) {
        // When the content gives no list, the plan keeps whatever contentList it was read with.
        if (auto lines = contentList(plan.content))
            plan.contentList = std::move(lines);
        // Marks the user's own plan: with a subscription to plan 3, only a plan with id 3 gets
        // currentPlanId 3. Two absent ids also compare equal, but then only an absent id is
        // assigned.
        if (subscription && currentPlanId == plan.id)
            plan.currentPlanId = plan.id;
        applyCurrency(plan, config);
    }
    co_return plans;
}

QCoro::Task<UserPlanEntity> PlanRepositoryImpl::getById(qint64 id) {
    CacheManager &cache = m_cache;
    PlanDetailRequest request;
    request.addParam(QStringLiteral("id"), id);
    QCoro::Task<APIResponse> sent = m_api.request(std::move(request));
    const APIResponse response = co_await std::move(sent);
    // The panel's own message is kept for the screen; an answer that is neither error nor success
    // becomes an unexpected failure below.
    if (const APIError *error = response.error())
        throw PlanFailure(PlanExceptionError(error->errorMessage));
    const APISuccess *success = response.success();
    if (!success)
        throw PlanFailure::unexpected(QStringLiteral("Unknown error"));
    UserPlanEntity plan = UserPlanEntity::fromJson(json_read::object(success->value, "the panel's plan"));
    applyCurrency(plan, cache.getUserConfig());
    co_return plan;
}

QCoro::Task<QList<OrderPaymentMethodEntity>> PlanRepositoryImpl::selectOrderPaymentMethodList() {
    CacheManager &cache = m_cache;
    const QString codeName = m_mobilePaymentCode;
    PaymentMethodRequest request;
    QCoro::Task<APIResponse> sent = m_api.request(std::move(request));
    const APIResponse response = co_await std::move(sent);
    const APISuccess *success = response.success();
    if (!success)
        co_return QList<OrderPaymentMethodEntity>();
    QList<OrderPaymentMethodEntity> methods = readList<OrderPaymentMethodEntity>(success->value, "payment methods");
    // The panel's mobile-only channels start with this prefix; the desktop client offers none.
    const QString mobilePrefix = codeName.isEmpty() ? QString() : cache.getCodeData(codeName);
    // The test for an empty prefix is needed because every string starts with the empty string:
    // without it, each method that has a payment value would be removed.
    if (!methods.isEmpty() && !mobilePrefix.isEmpty())
        methods.removeIf([&](const OrderPaymentMethodEntity &method) {
            // A method without a payment value cannot match and stays in the list.
            return method.payment && method.payment->startsWith(mobilePrefix, Qt::CaseSensitive);
        });
    co_return methods;
}
