/*
 * Loads the plans on sale as soon as it is built and turns them into card maps for QML. The async
 * value reports each change through its callback, which emits changed(); cards() then builds the
 * maps anew from the value held at that moment.
 */
#include "features/panel/plan/plan_list_notifier.h"

#include "core/session/auth_state_provider.h"

#include "features/panel/cache/cache_manager.h"
#include "features/panel/plan/plan_pack_name.h"
#include "features/panel/plan/plan_repository.h"
#include "features/panel/subscribe/subscribe_repository.h"
#include "features/panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <stdexcept>


PlanListNotifier::PlanListNotifier(PlanRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent), m_translations(t), m_value(t, [this] { Q_EMIT changed(); }) {
    m_value.load(repository.selectAll());
}

QVariantList PlanListNotifier::cards() const {
    QVariantList cards;
    for (const UserPlanEntity &plan : m_value.value()) {
        QVariantMap card = plan.toQml();
        const PlanPackageModel headline = panel_format::planFirstPackage(plan, m_translations);
        // These three keys join the plan's own JSON keys; insert() replaces an equal key, so the
        // client's values win.
        card.insert(QStringLiteral("headlinePrice"), headline.packagePriceText());
        card.insert(QStringLiteral("headlineCycle"), headline.cycleName.value_or(QString()));
        card.insert(QStringLiteral("features"), planFeatureLines(plan.contentList));
        cards << card;
    }
    return cards;
}

#include "moc_plan_list_notifier.cpp"
