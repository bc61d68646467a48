#pragma once

#include "panel/plan/order_payment_method_entity.h"
#include "panel/plan/plan_failure.h"
#include "panel/plan/user_plan_entity.h"

#include "core/logger/logger.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class ApiProvider;
class AppContainer;
class CacheManager;
struct UserConfigEntity;

// The panel calls that read the plans on sale and the payment methods. Nothing here throws:
// an error answer of the panel is PlanExceptionError with its text (where a list is read,
// an empty list instead); a reply whose data are not of the stated shape, or anything else
// that fails, is PlanUnexpectedFailure.
class PlanRepository {
public:
    virtual ~PlanRepository() = default;
    static std::unique_ptr<PlanRepository> create(AppContainer &container);

    // The plans in the panel's order, with the user's currency and current plan marked; an
    // error answer of the panel is an empty list.
    virtual QCoro::Task<Result<QList<UserPlanEntity>, PlanFailure>> selectAll() = 0;
    // One plan with the user's currency (its feature lines are not parsed here).
    virtual QCoro::Task<Result<UserPlanEntity, PlanFailure>> getById(qint64 id) = 0;
    // The methods this client offers, in the panel's order: the panel's mobile-only channels
    // (a payment beginning with the stored mobile-payment code) are left out. An error answer
    // is an empty list.
    virtual QCoro::Task<Result<QList<OrderPaymentMethodEntity>, PlanFailure>> selectOrderPaymentMethodList() = 0;
};

class PlanRepositoryImpl : public PlanRepository {
    VARCEL_INFRA_LOGGER(PlanRepositoryImpl)
public:
    static inline const QString kDefaultCurrencySymbol = QStringLiteral("\uFFE5");

    // `mobilePaymentCode`: the name of the panel code setting that holds the mobile channels'
    // prefix (the environment's CODE_MOBILE_PAYMENT).
    PlanRepositoryImpl(ApiProvider &api, CacheManager &cache, QString mobilePaymentCode)
        : m_api(api), m_cache(cache), m_mobilePaymentCode(std::move(mobilePaymentCode)) {}

    QCoro::Task<Result<QList<UserPlanEntity>, PlanFailure>> selectAll() override;
    QCoro::Task<Result<UserPlanEntity, PlanFailure>> getById(qint64 id) override;
    QCoro::Task<Result<QList<OrderPaymentMethodEntity>, PlanFailure>> selectOrderPaymentMethodList() override;

    // The symbol prices are shown with: the settings' own (without bidi controls), else "￥".
    static QString currencySymbol(const std::optional<UserConfigEntity> &config);
    // The plan's feature lines: nothing when the content is absent, empty, not a JSON list
    // or a list of anything but feature-line objects.
    static std::optional<QList<PlanContentEntity>> contentList(const std::optional<QString> &content);

private:
    // Marks the user's current plan among `plans` and gives each the user's currency.
    static QCoro::Task<void> markPlans(CacheManager &cache, QList<UserPlanEntity> &plans);

    ApiProvider &m_api;
    CacheManager &m_cache;
    QString m_mobilePaymentCode;
};
