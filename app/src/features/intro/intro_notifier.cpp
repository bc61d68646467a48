/*
 * Runs the intro's two background jobs: the region lookup, started by the constructor, and the
 * completion, started by an agreed press of Start. Completion goes in a fixed order: analytics is
 * switched off if the user declined it, the intro is recorded as completed, then the router opens
 * the index route. A failed analytics or storing step is logged and the next one still runs.
 */
#include "features/intro/intro_notifier.h"

#include "features/intro/region_selector.h"

#include "core/analytics/analytics_controller.h"
#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/failure/failure.h"
#include "core/preferences/preferences.h"
#include "core/router/app_router.h"

#include <QPointer>

IntroNotifier::IntroNotifier(Services services, QObject *parent) : QObject(parent), m_services(services) {
    // Once per screen: a rebuild of the screen would repeat the lookup.
    runDetached(selectRegion(), QStringLiteral("selecting the region"));
}

QCoro::Task<void> IntroNotifier::selectRegion() {
    const QPointer<IntroNotifier> self(this);
    RegionSelector &regions = m_services.regions;
    co_await regions.autoSelectRegion();
    // The notifier can be gone by the time the lookup returns, so the signal is emitted only if it
    // still exists.
    if (self)
        Q_EMIT self->regionSelectionFinished();
}

void IntroNotifier::start(bool agreed) {
    if (!agreed) {
        Q_EMIT termsRequired();
        return;
    }
    if (m_starting)
        return;
    // Set before the work is launched, so a second press during the completion returns at the
    // check above.
    m_starting = true;
    Q_EMIT startingChanged();
    runDetached(complete(), QStringLiteral("completing the intro"));
}

QCoro::Task<void> IntroNotifier::complete() {
    const QPointer<IntroNotifier> self(this);
    // The references are taken before the first suspension, so the steps after it reach the
    // services without reading m_services again.
    AnalyticsController &analytics = m_services.analytics;
    PreferencesNotifier<bool> &introCompleted = m_services.introCompleted;
    AppRouter &router = m_services.router;
    // The switch is only acted on when it is already off.
    if (!analytics.enabled()) {
        log().info(QStringLiteral("disabling analytics per user request"));
        try {
            QCoro::Task<void> disabling = analytics.disableAnalytics();
            co_await std::move(disabling);
        } catch (...) {
            log().error(QStringLiteral("could not disable analytics"), ErrorObject::fromCurrentException());
        }
    }
    // A false answer only leaves a warning; the screen moves on either way.
    if (!introCompleted.update(true))
        log().warning(QStringLiteral("the completed intro was not stored"));
    router.go(IndexRoute{});
}

void registerIntroHolder(AppContainer &container) {
    container.registerHolder(
        QStringLiteral("introNotifier"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            // The references are matched by position to the fields of Services, and each service
            // must outlive the notifier.
            return new IntroNotifier(IntroNotifier::Services{c.get<RegionSelector>(), c.get<AnalyticsController>(),
                                                             c.get<Preferences>().introCompleted(), c.get<AppRouter>()});
        },
        std::chrono::milliseconds(0));
}

#include "moc_intro_notifier.cpp"
