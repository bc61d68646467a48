#pragma once

#include "features/panel/plan/user_plan_entity.h"
#include "core/async/async_state.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PlanRepository;

// The plans on sale, read once per holder.
class PlanListNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"planList\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
public:
    static constexpr const char *kHolder = "planList";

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
