#pragma once

#include "panel/plan/plan_display.h"
#include "panel/plan/plan_failure.h"
#include "panel/plan/user_plan_entity.h"
#include "panel/user/user_config_entity.h"
#include "core/async/async_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class CacheManager;
class PlanRepository;

// One plan (a family, one holder per plan id): its name, feature lines and offered periods.
class PlanDetailNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"planDetail\" with the plan id as key")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(qint64 planId READ planId CONSTANT)
public:
    static constexpr const char *kHolder = "planDetail";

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
    // price present and not negative, 0 included, with the settings' currency symbol or "￥". Fails when an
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
