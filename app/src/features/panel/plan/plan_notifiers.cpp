/*
 * Holds the async state behind the plan screens and registers the holders that create it. Each
 * notifier starts its read in its constructor, and the async value's callback emits changed(),
 * after which the screens read the value or the maps built from it. The maps are made anew at each
 * call, because names and cycle texts depend on the translations. A failed plan read reaches the
 * screen as a failure, while a failed expiry check is logged and ends as false.
 */
#include "features/panel/plan/plan_notifiers.h"
#include "features/panel/plan/plan_expiry_prompt.h"

#include "core/session/auth_state_provider.h"

#include "features/panel/cache/cache_manager.h"
#include "features/panel/plan/plan_pack_name.h"
#include "features/panel/plan/plan_repository.h"
#include "features/panel/subscribe/subscribe_repository.h"
#include "features/panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <stdexcept>

namespace {

// An absent list gives an empty one. A line without text still adds an empty string, so the result
// has as many entries as the plan has lines; whether a line is supported is not passed on.
QVariantList featureLines(const std::optional<QList<PlanContentEntity>> &lines) {
    QVariantList features;
    for (const PlanContentEntity &line : lines.value_or(QList<PlanContentEntity>()))
        features << line.feature.value_or(QString());
    return features;
}

}  // namespace

PlanListNotifier::PlanListNotifier(PlanRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent), m_translations(t), m_value(t, [this] { Q_EMIT changed(); }) {
    m_value.load(repository.selectAll());
}

QVariantList PlanListNotifier::cards() const {
    QVariantList cards;
    for (const UserPlanEntity &plan : m_value.value()) {
        QVariantMap card = plan.toQml();
        // The first priced period is picked at each call, since its cycle name comes from the
        // translations.
        const PlanPackageModel headline = panel_format::planFirstPackage(plan, m_translations);
        card.insert(QStringLiteral("headlinePrice"), headline.packagePriceText());
        card.insert(QStringLiteral("headlineCycle"), headline.cycleName.value_or(QString()));
        card.insert(QStringLiteral("features"), featureLines(plan.contentList));
        cards << card;
    }
    return cards;
}

// ---------------------------------------------------------------------------------------------

PlanDetailNotifier::PlanDetailNotifier(PlanRepository &repository, CacheManager &cache, qint64 id, const Translations &t,
                                       QObject *parent)
    : QObject(parent), m_repository(repository), m_cache(cache), m_id(id), m_translations(t),
      m_value(t, [this] { Q_EMIT changed(); }) {
    fetch();
}

QVariantMap PlanDetailNotifier::display() const {
    const PlanInfoEntity &info = m_value.value();
    QVariantList packages;
    // The entry is a copy on purpose: changePackageCycle writes the cycle name and monthly price
    // into it, and the held value must stay free of texts in one language.
    for (PlanDetailEntity entry : info.packages) {
        (void)panel_format::changePackageCycle(entry, m_translations);
        packages << QVariantMap{{QStringLiteral("priceText"), entry.priceText.value_or(QString())},
                                {QStringLiteral("cycleName"), entry.cycleName.value_or(QString())},
                                {QStringLiteral("monthPriceText"), entry.monthPriceText.value_or(QString())},
                                {QStringLiteral("period"), entry.period.value_or(QString())},
                                {QStringLiteral("planId"), entry.planId.value_or(0)},
                                {QStringLiteral("currencySymbol"), entry.currencySymbol.value_or(QString())}};
    }
    // An absent plan name goes out as an invalid variant, which QML can tell from an empty name;
    // the package texts above fall back to empty strings instead.
    return {{QStringLiteral("name"), info.name ? QVariant(*info.name) : QVariant()},
            {QStringLiteral("features"), featureLines(info.contentList)},
            {QStringLiteral("packages"), packages}};
}

void PlanDetailNotifier::fetch() { m_value.load(fetchInfo(m_repository, m_cache, m_id)); }

// Static, so the coroutine does not hold the notifier, which may go while the panel is being read.
// The repository and the cache are held by reference and must outlive the read.
QCoro::Task<Result<PlanInfoEntity, PlanFailure>> PlanDetailNotifier::fetchInfo(PlanRepository &repository,
                                                                              CacheManager &cache, qint64 id) {
    QCoro::Task<Result<UserPlanEntity, PlanFailure>> reading = repository.getById(id);
    const Result<UserPlanEntity, PlanFailure> read = co_await std::move(reading);
    if (!read)
        co_return failure(read.error());
    const UserPlanEntity &plan = *read;
    PlanInfoEntity info;
    // getById leaves contentList unfilled, unlike selectAll, so the feature lines are parsed from
    // the content text here.
    info.contentList = PlanRepositoryImpl::contentList(plan.content);
    info.packages = planPackageItem(plan, cache.getUserConfig());
    info.name = plan.name;
    co_return info;
}

// Walks the period table in its order and reads each price through the pointer to member stored
// there. With a month price of 1000, a one-time price of 0 and a reset price of 500, the result
// has two entries: month and one time.
QList<PlanDetailEntity> PlanDetailNotifier::planPackageItem(const UserPlanEntity &plan,
                                                            const std::optional<UserConfigEntity> &config) {
    const QString symbol = PlanRepositoryImpl::currencySymbol(config);
    QList<PlanDetailEntity> packages;
    for (const PlanPackNameInfo &period : plan_pack_name::all()) {
        if (period.member == PlanPackNameEnum::reset)
            continue;  // a traffic reset is not a period on sale
        // Presence decides, not the amount: a price of 0 is still a period on sale.
        const std::optional<qint64> &price = plan.*period.price;
        if (!price)
            continue;
        // Checked only once a price is found, so a plan without a name or id but also without
        // prices gives an empty list and no error.
        if (!plan.name || !plan.id)
            throw FormatError("a plan on sale needs its \"name\" and \"id\"");
        packages << buildDetail(*price, QString::fromLatin1(period.type), *plan.id, symbol);
    }
    return packages;
}

PlanDetailEntity PlanDetailNotifier::buildDetail(qint64 price, const QString &period, qint64 planId,
                                                 const QString &currencySymbol) {
    PlanDetailEntity entry;
    entry.priceText = panel_format::moneyFormat(price);
    // The raw amount stays beside its text, so later steps can calculate with it.
    entry.price = price;
    entry.period = period;
    entry.planId = planId;
    entry.currencySymbol = currencySymbol;
    return entry;
}

// ---------------------------------------------------------------------------------------------

PaymentMethodNotifier::PaymentMethodNotifier(PlanRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent), m_value(t, [this] { Q_EMIT changed(); }) {
    m_value.load(repository.selectOrderPaymentMethodList());
}

// Only this list leaves out methods without an id; value() still holds them.
QVariantList PaymentMethodNotifier::methods() const {
    QVariantList methods;
    for (const OrderPaymentMethodEntity &method : m_value.value())
        if (method.id)
            methods << method.toQml();
    return methods;
}

// ---------------------------------------------------------------------------------------------

PlanExpiredNotifier::PlanExpiredNotifier(SubscriptionFetch fetch, const Translations &t, QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_value(t, [this] { Q_EMIT changed(); }, false) {
    // Order matters: the prompt is handed this notifier, so it is made after m_value exists and
    // the first check has been started.
    build();
    m_prompt = new PlanExpiryPrompt(*this, this);
}

void PlanExpiredNotifier::build() { m_value.load(check(m_fetch)); }

bool PlanExpiredNotifier::isExpired(const SubscribeEntity &subscription) {
    return panel_format::isPlanExpired(subscription);
}

// Takes the fetch function by value: the copy lives in the coroutine, so the check does not depend
// on m_fetch or on the notifier while it waits.
QCoro::Task<Result<bool, PlanFailure>> PlanExpiredNotifier::check(SubscriptionFetch fetch) {
    // Both ways to the log line below set this, the failure result and the caught exception, so it
    // holds a value when it is dereferenced there.
    std::optional<ErrorObject> error;
    try {
        const Result<SubscribeEntity, UserFailure> subscription = co_await fetch();
        if (subscription)
            co_return isExpired(*subscription);
        error = ErrorObject(subscription.error());
    } catch (...) {
        error = ErrorObject::fromCurrentException();
    }
    log().error(QStringLiteral("getSubscriptions error ") + error->toString(), *error);
    // A panel that cannot be reached must not make a user with a valid plan look like one without.
    co_return false;
}

// ---------------------------------------------------------------------------------------------

void registerPlanHolders(AppContainer &container) {
    const std::chrono::milliseconds none{0};
    container.registerHolder(
        QStringLiteral("planList"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new PlanListNotifier(c.get<PlanRepository>(), c.get<TranslationsProvider>().translations());
        },
        none);
    container.registerHolder(
        QStringLiteral("planDetail"),
        [](AppContainer &c, const QVariant &key) -> QObject * {
            bool isNumber = false;
            // A text key such as "42" converts to 42, while "abc" or a missing key clears the
            // flag. Without that test a bad key would quietly ask the panel for plan 0.
            const qint64 id = key.toLongLong(&isNumber);
            if (!isNumber)
                throw std::invalid_argument("a plan's details need the plan id as key");
            return new PlanDetailNotifier(c.get<PlanRepository>(), c.get<CacheManager>(), id,
                                          c.get<TranslationsProvider>().translations());
        },
        none);
    container.registerHolder(
        QStringLiteral("paymentMethods"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new PaymentMethodNotifier(c.get<PlanRepository>(), c.get<TranslationsProvider>().translations());
        },
        none);
    container.registerHolder(
        QStringLiteral("planExpired"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            // The record straight from the panel, not cached.
            SubscribeRepository *subscriptions = &c.get<SubscribeRepository>();
            // The function keeps a plain pointer, so the repository has to outlive this holder.
            auto *made = new PlanExpiredNotifier([subscriptions] { return subscriptions->getSubscriptions(); },
                                                 c.get<TranslationsProvider>().translations());
            // A new session may belong to another user, so the same holder checks again instead of
            // keeping the answer for the former one.
            c.get<AuthStateProvider>().onNewSession(made, [made] { made->build(); });
            return made;
        },
        none);
}

#include "moc_plan_notifiers.cpp"
