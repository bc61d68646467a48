/*
 * Loads the plans on sale into m_value and turns them into the cards the store shows. The load
 * lets CurrentPlanSync settle before it reads the repository; a later refresh only marks the plans
 * already held, without reading them again. A change of m_value emits changed(), which drops the
 * cached cards, and the next cards() call builds them anew.
 */
#include "panel/plan/plan_list_notifier.h"

#include "core/session/auth_state_provider.h"

#include "panel/cache/cache_manager.h"
#include "panel/plan/current_plan_sync.h"
#include "panel/plan/plan_content_text.h"
#include "panel/plan/plan_pack_name.h"
#include "panel/plan/plan_repository.h"
#include "panel/subscribe/subscribe_repository.h"
#include "panel/utils/panel_format.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <stdexcept>


PlanListNotifier::PlanListNotifier(PlanRepository &repository, CurrentPlanSync &currentPlan, const Translations &t,
                                   QObject *parent)
    : QObject(parent), m_currentPlan(currentPlan), m_translations(t), m_value(t, [this] { Q_EMIT changed(); }) {
    connect(&currentPlan, &CurrentPlanSync::refreshed, this, &PlanListNotifier::markCurrent);
    // Made before any view connects, so the view's next read finds the new plans.
    connect(this, &PlanListNotifier::changed, this, [this] { m_cards.reset(); });
    m_value.load(load(repository, currentPlan));
}

QCoro::Task<Result<QList<UserPlanEntity>, PlanFailure>> PlanListNotifier::load(PlanRepository &repository,
                                                                              CurrentPlanSync &currentPlan) {
    // Settling must come before the read, because selectAll() marks the current plan from the
    // cached subscription, which a recent order may have changed.
    QCoro::Task<void> settling = currentPlan.settle();
    co_await std::move(settling);
    QCoro::Task<Result<QList<UserPlanEntity>, PlanFailure>> reading = repository.selectAll();
    co_return co_await std::move(reading);
}

void PlanListNotifier::shown() { runDetached(m_currentPlan.settle(), QStringLiteral("the store's current plan")); }

void PlanListNotifier::markCurrent(const QVariant &planId) {
    // Without data there is nothing to mark; a load gets its marks from the repository.
    if (!m_value.state().hasData())
        return;
    QList<UserPlanEntity> plans = m_value.value();
    for (UserPlanEntity &plan : plans) {
        // With plans 1, 2 and 3 and planId 2, plan 2 gets currentPlanId 2 and the others lose
        // theirs; a null planId clears them all. The null test is needed because a null QVariant
        // converts to 0 and would match a plan whose id is 0.
        if (!planId.isNull() && plan.id && *plan.id == planId.toLongLong())
            plan.currentPlanId = plan.id;
        else
            plan.currentPlanId.reset();
    }
    m_value.setData(std::move(plans));
}

QVariantList PlanListNotifier::cards() const {
    // The texts depend on the language, so a locale change rebuilds the cards even when the plans
    // are the same.
    if (m_cards && m_cards->locale == m_translations.locale())
        return m_cards->cards;
    QVariantList cards;
    for (const UserPlanEntity &plan : m_value.value()) {
        QVariantMap card = plan.toQml();
        // The content is shown through "features" only: its raw text stays out of the view.
        card.remove(QStringLiteral("content"));
        card.remove(QStringLiteral("contentList"));
        const PlanPackageModel headline = panel_format::planFirstPackage(plan, m_translations);
        card.insert(QStringLiteral("headlinePrice"), headline.packagePriceText());
        card.insert(QStringLiteral("headlineCycle"), headline.cycleName.value_or(QString()));
        if (plan.name)
            card.insert(QStringLiteral("name"), panel_format::withoutBidiControls(*plan.name));
        card.insert(QStringLiteral("features"), plan_content::displayLines(plan.content, plan.contentList));
        cards << card;
    }
    m_cards = Cards{m_translations.locale(), cards};
    return cards;
}

#include "moc_plan_list_notifier.cpp"
