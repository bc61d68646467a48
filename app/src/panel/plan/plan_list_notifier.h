#pragma once

#include "panel/plan/plan_failure.h"
#include "panel/plan/user_plan_entity.h"
#include "core/async/async_state.h"
#include "core/localization/app_locale.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <optional>
#include <QtQml/qqmlregistration.h>

class CurrentPlanSync;
class PlanRepository;

// The plans on sale, read once per holder; the user's current plan marked, and marked again
// when the subscription is read anew after an order.
class PlanListNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"planList\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
public:
    static constexpr const char *kHolder = "planList";

    PlanListNotifier(PlanRepository &repository, CurrentPlanSync &currentPlan, const Translations &t,
                     QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const QList<UserPlanEntity> &value() const { return m_value.value(); }
    // The store's cards in the current language: each plan's JSON form with "headlinePrice"
    // and "headlineCycle" (its first priced period) and "features" (its feature lines).
    Q_INVOKABLE QVariantList cards() const;
    // The store is shown (again): an order's effect still awaited is read first.
    Q_INVOKABLE void shown();

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<Result<QList<UserPlanEntity>, PlanFailure>> load(PlanRepository &repository, CurrentPlanSync &currentPlan);
    void markCurrent(const QVariant &planId);

    CurrentPlanSync &m_currentPlan;
    const Translations &m_translations;
    AsyncValue<QList<UserPlanEntity>> m_value;
    // The cards made for the current plans in one language: every line passes the sanitiser
    // once per change, not at each read of the view's binding.
    struct Cards {
        AppLocale locale;
        QVariantList cards;
    };
    mutable std::optional<Cards> m_cards;
};
