#pragma once

// The plan state the screens watch: the plans on sale, one plan with its offered periods,
// the payment methods and whether the user's plan is missing or over. Each is made by its
// first lease and goes with its last one; a new lease reads the panel again.

#include "features/panel/account/subscribe_entity.h"
#include "features/panel/plan/order_payment_method_entity.h"
#include "features/panel/plan/plan_display.h"
#include "features/panel/plan/plan_failure.h"
#include "features/panel/plan/user_plan_entity.h"
#include "features/panel/user/user_config_entity.h"
#include "features/panel/user/user_failure.h"

#include "core/async/async_state.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppContainer;
class CacheManager;
class PlanRepository;

// The plans on sale, read once per holder.
class PlanListNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"planList\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
public:
    PlanListNotifier(PlanRepository &repository, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const QList<UserPlanEntity> &value() const { return m_value.value(); }
    // The store's cards in the current language: each plan's JSON form with "headlinePrice"
    // and "headlineCycle" (its first priced period) and "features" (its feature lines).
    Q_INVOKABLE QVariantList cards() const;

Q_SIGNALS:
    void changed();

private:
    const Translations &m_translations;
    AsyncValue<QList<UserPlanEntity>> m_value;
};

// One plan (a family, one holder per plan id): its name, feature lines and offered periods.
class PlanDetailNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"planDetail\" with the plan id as key")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(qint64 planId READ planId CONSTANT)
public:
    PlanDetailNotifier(PlanRepository &repository, CacheManager &cache, qint64 id, const Translations &t,
                       QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const PlanInfoEntity &value() const { return m_value.value(); }
    qint64 planId() const { return m_id; }
    // The plan as the details screen shows it in the current language: "name", "features"
    // and "packages" (priceText, cycleName, monthPriceText, period, planId, currencySymbol).
    Q_INVOKABLE QVariantMap display() const;

    // Loading, then the plan read anew, or the failure (the details screen then leaves).
    Q_INVOKABLE void fetch();

    // The periods the plan is sold for, month to one time (never the traffic reset): each
    // price present, 0 included, with the settings' currency symbol or "￥". Fails when an
    // entry would lack the plan's name or id.
    static QList<PlanDetailEntity> planPackageItem(const UserPlanEntity &plan, const std::optional<UserConfigEntity> &config);
    // One offered period; its display name and monthly price are left to changePackageCycle.
    static PlanDetailEntity buildDetail(qint64 price, const QString &period, qint64 planId, const QString &currencySymbol);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<Result<PlanInfoEntity, PlanFailure>> fetchInfo(PlanRepository &repository, CacheManager &cache, qint64 id);

    PlanRepository &m_repository;
    CacheManager &m_cache;
    qint64 m_id;
    const Translations &m_translations;
    AsyncValue<PlanInfoEntity> m_value;
};

// The payment methods this client offers, read once per holder.
class PaymentMethodNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"paymentMethods\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(QVariantList methods READ methods NOTIFY changed)
public:
    PaymentMethodNotifier(PlanRepository &repository, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const QList<OrderPaymentMethodEntity> &value() const { return m_value.value(); }
    // The methods a user can choose, in their QML form; one without an id is not offered.
    // Empty while they load.
    QVariantList methods() const;

Q_SIGNALS:
    void changed();

private:
    AsyncValue<QList<OrderPaymentMethodEntity>> m_value;
};

class PlanExpiryPrompt;

// Whether the signed-in user has no plan or an expired one, read from the panel once per
// holder. Never an error: when the subscription cannot be read, the plan counts as current.
class PlanExpiredNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"planExpired\"")
    VARCEL_APP_LOGGER(PlanExpiredNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    Q_PROPERTY(PlanExpiryPrompt *prompt READ prompt CONSTANT)
    Q_MOC_INCLUDE("features/panel/plan/plan_expiry_prompt.h")
public:
    // The user's subscription record as the panel has it now.
    using SubscriptionFetch = std::function<QCoro::Task<Result<SubscribeEntity, UserFailure>>()>;

    PlanExpiredNotifier(SubscriptionFetch fetch, const Translations &t, QObject *parent = nullptr);

    // Checks again (made, and for a new session).
    void build();

    AsyncState state() const { return m_value.state(); }
    bool expired() const { return m_value.state().hasData() && m_value.value(); }
    // When to ask the user to buy a plan, for the screen that shows this check.
    PlanExpiryPrompt *prompt() const { return m_prompt; }

    // No plan (id absent or 0), or an expiry that is set and passed.
    static bool isExpired(const SubscribeEntity &subscription);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<Result<bool, PlanFailure>> check(SubscriptionFetch fetch);

    SubscriptionFetch m_fetch;
    AsyncValue<bool> m_value;
    PlanExpiryPrompt *m_prompt = nullptr;
};

// Registers "planList", "planDetail" (keyed by plan id), "paymentMethods" and "planExpired",
// none lingering.
void registerPlanHolders(AppContainer &container);
