/*
 * Runs the intro screen: it picks a region once on construction, then completes the intro when the
 * user starts. Completion goes in a fixed order: analytics is shut down if its switch is off, the
 * completed flag is stored, and only then does the router leave for the index. The tracker around
 * that sequence supplies the starting state and reports failures.
 */
#include "shell/intro/intro_notifier.h"

#include "shell/shell_routes.h"
#include "shell/intro/region_selector.h"

#include "core/analytics/analytics_controller.h"
#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/failure/failure.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/router/app_router.h"

#include <QPointer>
#include <utility>

IntroNotifier::IntroNotifier(RegionSelector &regions, AnalyticsController &analytics,
                             PreferencesNotifier<bool> &introCompleted, AppRouter &router, const Translations &t,
                             QObject *parent)
    : QObject(parent), m_services{regions, analytics, introCompleted, router, t}, m_start(&t, {}, {}, this) {
    // The tracker may signal several times per run. The remembered value lets through only real
    // flips: false to true emits once, and further signals while still true emit nothing.
    connect(&m_start, &MutationTracker::stateChanged, this, [this, was = false]() mutable {
        if (std::exchange(was, starting()) != starting())
            Q_EMIT startingChanged();
    });
    connect(&m_start, &MutationTracker::failed, this, &IntroNotifier::failed);
    // Once per screen: a rebuild of the screen would repeat the lookup.
    runDetached(selectRegion(), QStringLiteral("selecting the region"));
}

QCoro::Task<void> IntroNotifier::selectRegion() {
    // The lookup may outlast the screen, in which case nobody is told that it finished.
    const QPointer<IntroNotifier> self(this);
    RegionSelector &regions = m_services.regions;
    co_await regions.autoSelectRegion();
    if (self)
        Q_EMIT self->regionSelectionFinished();
}

void IntroNotifier::start(bool agreed) {
    if (!agreed) {
        Q_EMIT termsRequired();
        return;
    }
    // A second tap during a run is ignored, so the sequence is not started twice.
    if (starting())
        return;
    m_start.run([this] { return complete(m_services); });
}

// The services come by value, so the coroutine's frame keeps its own set of references across the
// wait.
QCoro::Task<Result<void, IntroFailure>> IntroNotifier::complete(Services services) {
    AnalyticsController &analytics = services.analytics;
    PreferencesNotifier<bool> &introCompleted = services.introCompleted;
    AppRouter &router = services.router;
    // The switch is only acted on when it is already off.
    if (!analytics.enabled()) {
        log().info(QStringLiteral("disabling analytics per user request"));
        // A failure here is only logged, so trouble with analytics does not keep the user in the
        // intro.
        try {
            QCoro::Task<void> disabling = analytics.disableAnalytics();
            co_await std::move(disabling);
        } catch (...) {
            log().error(QStringLiteral("could not disable analytics"), ErrorObject::fromCurrentException());
        }
    }
    // Stored before navigating: if the write is refused, the user stays on this screen and the
    // failure goes out through the tracker.
    if (!introCompleted.update(true)) {
        log().warning(QStringLiteral("the completed intro was not stored"));
        co_return failure(IntroFailure(IntroNotStoredFailure{}));
    }
    router.go(IndexRoute{});
    co_return Result<void, IntroFailure>();
}

void registerIntroHolder(AppContainer &container) {
    container.registerHolder<IntroNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // Each holder built here starts its own region lookup, as the constructor launches it.
            return new IntroNotifier(c.get<RegionSelector>(), c.get<AnalyticsController>(),
                                     c.get<Preferences>().introCompleted(), c.get<AppRouter>(),
                                     c.get<TranslationsProvider>().translations());
        },
        std::chrono::milliseconds(0));
}

#include "moc_intro_notifier.cpp"
