/*
 * Reads plans and payment methods from the panel through panelCall() and fits them to the user.
 * selectAll() parses the plans and their feature lines, then marks the current plan and the
 * currency from the cache in a second step, while getById() adds the currency only. The payment
 * methods are filtered as their reply is read. Both list calls pass a failure through
 * emptyOnError(), which turns the panel's error answer into an empty list.
 */
#include "panel/plan/plan_repository.h"

#include "panel/cache/cache_manager.h"
#include "panel/http/api_provider.h"
#include "panel/http/panel_call.h"
#include "panel/plan/plan_requests.h"
#include "panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/env/app_config.h"

namespace {

// The data of a success answer as a list of objects, each read as R.
template <class R>
QList<R> readList(const nlohmann::json &data, const char *what) {
    // One element of the wrong kind fails the whole list: an object followed by the number 5
    // throws instead of giving one record. An empty array is valid and gives an empty list.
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

// A list call whose error answer is an empty list.
template <class R>
Result<QList<R>, PlanFailure> emptyOnError(Result<QList<R>, PlanFailure> result) {
    // Only the panel's own error answer becomes an empty list; an unexpected failure stays a
    // failure, so a malformed reply is not mistaken for an empty store.
    if (!result && result.error().template as<PlanExceptionError>())
        return QList<R>();
    return result;
}

void applyCurrency(UserPlanEntity &plan, const std::optional<UserConfigEntity> &config) {
    // Without settings the plan keeps the currency fields it was read with. With settings that
    // lack a symbol, the symbol becomes the default one.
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
    return config && config->currencySymbol ? panel_format::withoutBidiControls(*config->currencySymbol) : kDefaultCurrencySymbol;
}

std::optional<QList<PlanContentEntity>> PlanRepositoryImpl::contentList(const std::optional<QString> &content) {
    const nlohmann::json lines = panel_format::isJson(content);
    // empty() holds for a null JSON value as well as for an empty list, so the content "[]" also
    // gives nullopt, not an empty list.
    if (lines.empty())
        return std::nullopt;
    QList<PlanContentEntity> list;
    for (const nlohmann::json &line : lines) {
        if (!line.is_object())
            return std::nullopt;
        // The format error stops here, so a plan with malformed feature lines is still read. One
        // bad line discards those before it too: callers get all the lines or none.
        try {
            list << PlanContentEntity::fromJson(line);
        } catch (const FormatError &) {
            return std::nullopt;
        }
    }
    return list;
}

QCoro::Task<Result<QList<UserPlanEntity>, PlanFailure>> PlanRepositoryImpl::selectAll() {
    // Taken from the member before the first suspension, so the marking step after the reply does
    // not go through this object. The cache itself must outlive the call.
    CacheManager *cache = &m_cache;
    // A plan's content may be large: it is read with the reply.
    const auto read = [](const nlohmann::json &data) {
        QList<UserPlanEntity> plans = readList<UserPlanEntity>(data, "plans");
        // Only content that parses replaces contentList; otherwise the value read from the reply's
        // own "contentList" key stays.
        for (UserPlanEntity &plan : plans)
            if (auto lines = contentList(plan.content))
                plan.contentList = std::move(lines);
        return plans;
    };
    QCoro::Task<Result<QList<UserPlanEntity>, PlanFailure>> calling =
        panelCall<QList<UserPlanEntity>, PlanFailure>(m_api, PlanRequest(), offThread(read));
    Result<QList<UserPlanEntity>, PlanFailure> plans = co_await std::move(calling);
    if (!plans)
        co_return emptyOnError(std::move(plans));
    QCoro::Task<Result<QList<UserPlanEntity>, PlanFailure>> marking =
        withStep(std::move(plans), [cache](QList<UserPlanEntity> &read) { return markPlans(*cache, read); });
    co_return co_await std::move(marking);
}

QCoro::Task<void> PlanRepositoryImpl::markPlans(CacheManager &cache, QList<UserPlanEntity> &plans) {
    // The record holds the subscription's token and link: only its plan id is logged.
    const std::optional<SubscribeEntity> subscription = co_await cache.getSubscriptionData();
    const std::optional<qint64> currentPlanId = subscription ? subscription->planId : std::nullopt;
    log().info(QStringLiteral("currentPlanId get ") +
               (currentPlanId ? QString::number(*currentPlanId) : QStringLiteral("null")));
    const std::optional<UserConfigEntity> config = cache.getUserConfig();
    for (UserPlanEntity &plan : plans) {
        // With a subscription to plan 3, plan 3 gets currentPlanId 3. Two missing ids also compare
        // equal, but then an empty id is assigned and no plan is marked.
        if (subscription && currentPlanId == plan.id)
            plan.currentPlanId = plan.id;
        // Done outside the test above, since prices need the currency also for a user without a
        // subscription.
        applyCurrency(plan, config);
    }
}

QCoro::Task<Result<UserPlanEntity, PlanFailure>> PlanRepositoryImpl::getById(qint64 id) {
    CacheManager &cache = m_cache;
    PlanDetailRequest request;
    request.addParam(QStringLiteral("id"), id);
    QCoro::Task<Result<UserPlanEntity, PlanFailure>> calling =
        panelCall<UserPlanEntity, PlanFailure>(m_api, std::move(request), offThread(panelRecord<UserPlanEntity>));
    Result<UserPlanEntity, PlanFailure> plan = co_await std::move(calling);
    // A failure is returned unchanged, the panel's error answer included; unlike the list calls,
    // this one has no empty result to replace it.
    if (plan)
        applyCurrency(*plan, cache.getUserConfig());
    co_return plan;
}

QCoro::Task<Result<QList<OrderPaymentMethodEntity>, PlanFailure>> PlanRepositoryImpl::selectOrderPaymentMethodList() {
    CacheManager *cache = &m_cache;
    const QString codeName = m_mobilePaymentCode;
    const auto read = [cache, codeName](const nlohmann::json &data) {
        QList<OrderPaymentMethodEntity> methods = readList<OrderPaymentMethodEntity>(data, "payment methods");
        // The panel's mobile-only channels start with this prefix; the desktop client offers none.
        const QString mobilePrefix = codeName.isEmpty() ? QString() : cache->getCodeData(codeName);
        // Every string starts with the empty string, so an empty prefix must not reach the filter:
        // it would remove each method that has a payment. Here it means that nothing is filtered.
        if (!methods.isEmpty() && !mobilePrefix.isEmpty())
            methods.removeIf([&](const OrderPaymentMethodEntity &method) {
                // With the prefix "ab", a payment "abc" is removed while "ABc" and "cab" stay, and
                // so does a method without a payment.
                return method.payment && method.payment->startsWith(mobilePrefix, Qt::CaseSensitive);
            });
        return methods;
    };
    // This reader is passed without offThread(), unlike the plans' reader; it also calls the cache
    // manager.
    QCoro::Task<Result<QList<OrderPaymentMethodEntity>, PlanFailure>> calling =
        panelCall<QList<OrderPaymentMethodEntity>, PlanFailure>(m_api, PaymentMethodRequest(), read);
    Result<QList<OrderPaymentMethodEntity>, PlanFailure> methods = co_await std::move(calling);
    co_return emptyOnError(std::move(methods));
}
