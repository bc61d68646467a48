/*
 * Loads one plan by id and prepares its name, feature lines and priced periods for QML. The
 * constructor starts fetch(), whose coroutine reads the plan, parses the content in the background
 * and builds the packages; m_value keeps the result and reports changes through changed().
 * display() then derives the texts from that stored value on each call.
 */
#include "panel/plan/plan_detail_notifier.h"

#include "core/session/auth_state_provider.h"

#include "panel/cache/cache_manager.h"
#include "panel/plan/plan_content_text.h"
#include "panel/plan/plan_pack_name.h"
#include "panel/plan/plan_repository.h"
#include "panel/subscribe/subscribe_repository.h"
#include "panel/utils/panel_format.h"

#include "core/async/background.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <stdexcept>

// m_value comes last in the list because its callback emits a signal of this object; loading
// starts once all members are set.
PlanDetailNotifier::PlanDetailNotifier(PlanRepository &repository, CacheManager &cache, qint64 id, const Translations &t,
                                       QObject *parent)
    : QObject(parent), m_repository(repository), m_cache(cache), m_id(id), m_translations(t),
      m_value(t, [this] { Q_EMIT changed(); }) {
    fetch();
}

QVariantMap PlanDetailNotifier::display() const {
    const PlanInfoEntity &info = m_value.value();
    QVariantList packages;
    // The entry is a copy, so the cycle texts worked out with the translations do not alter the
    // loaded value. buildDetail sets neither cycleName nor monthPriceText; what is still unset
    // afterwards shows as empty text.
    for (PlanDetailEntity entry : info.packages) {
        (void)panel_format::changePackageCycle(entry, m_translations);
        packages << QVariantMap{{QStringLiteral("priceText"), entry.priceText.value_or(QString())},
                                {QStringLiteral("cycleName"), entry.cycleName.value_or(QString())},
                                {QStringLiteral("monthPriceText"), entry.monthPriceText.value_or(QString())},
                                {QStringLiteral("period"), entry.period.value_or(QString())},
                                {QStringLiteral("planId"), entry.planId.value_or(0)},
                                {QStringLiteral("currencySymbol"), entry.currencySymbol.value_or(QString())}};
    }
    // A missing name stays an invalid QVariant, which QML can tell from an empty text.
    return {{QStringLiteral("name"), info.name ? QVariant(panel_format::withoutBidiControls(*info.name)) : QVariant()},
            {QStringLiteral("features"), plan_content::displayLines(info.content, info.contentList)},
            {QStringLiteral("packages"), packages}};
}

void PlanDetailNotifier::fetch() { m_value.load(fetchInfo(m_repository, m_cache, m_id)); }

// Works on its parameters alone and touches no member of the notifier. A failed read ends it with
// the same failure, before any content is parsed.
QCoro::Task<Result<PlanInfoEntity, PlanFailure>> PlanDetailNotifier::fetchInfo(PlanRepository &repository,
                                                                              CacheManager &cache, qint64 id) {
    QCoro::Task<Result<UserPlanEntity, PlanFailure>> reading = repository.getById(id);
    const Result<UserPlanEntity, PlanFailure> read = co_await std::move(reading);
    if (!read)
        co_return failure(read.error());
    // Refers into the local result, which lives in the coroutine's frame and so outlasts the await
    // below. The background task gets its own copy of the content.
    const UserPlanEntity &plan = *read;
    PlanInfoEntity info;
    // The content may be large: its lines are read off the window's thread.
    QCoro::Task<std::optional<QList<PlanContentEntity>>> lining = inBackground<std::optional<QList<PlanContentEntity>>>(
        [content = plan.content] { return PlanRepositoryImpl::contentList(content); });
    info.contentList = co_await std::move(lining);
    info.content = plan.content;
    // The user config supplies only the currency symbol, taken from the cache at this moment.
    info.packages = planPackageItem(plan, cache.getUserConfig());
    info.name = plan.name;
    co_return info;
}

// Goes through the known periods in the order of plan_pack_name::all(), which is thus the order of
// the packages shown.
QList<PlanDetailEntity> PlanDetailNotifier::planPackageItem(const UserPlanEntity &plan,
                                                            const std::optional<UserConfigEntity> &config) {
    const QString symbol = PlanRepositoryImpl::currencySymbol(config);
    QList<PlanDetailEntity> packages;
    for (const PlanPackNameInfo &period : plan_pack_name::all()) {
        if (period.member == PlanPackNameEnum::reset)
            continue;  // a traffic reset is not a period on sale
        // Each period names its price field by a member pointer, so one loop covers all of them.
        const std::optional<qint64> &price = plan.*period.price;
        // With prices of 1000, null, -1 and 0, the first and last are offered: zero counts as a
        // price.
        if (!price || *price < 0)
            continue;  // a negative price is no offer
        // Checked only once a price is found, so a plan with nothing on sale may lack both and
        // gives an empty list.
        if (!plan.name || !plan.id)
            throw FormatError("a plan on sale needs its \"name\" and \"id\"");
        packages << buildDetail(*price, QString::fromLatin1(period.type), *plan.id, symbol);
    }
    return packages;
}

// Keeps the raw price beside its formatted text; the currency symbol is stored apart and is not
// added to the text here.
PlanDetailEntity PlanDetailNotifier::buildDetail(qint64 price, const QString &period, qint64 planId,
                                                 const QString &currencySymbol) {
    PlanDetailEntity entry;
    entry.priceText = panel_format::moneyFormat(price);
    entry.price = price;
    entry.period = period;
    entry.planId = planId;
    entry.currencySymbol = currencySymbol;
    return entry;
}

#include "moc_plan_detail_notifier.cpp"
