#pragma once

#include "core/async/async_mutation.h"
#include "core/failure/failure.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AnalyticsController;
class AppContainer;
class AppRouter;
class RegionSelector;

VARCEL_UNEXPECTED_CASE(IntroUnexpectedFailure);

// Completing the intro does not fail (a step that does is logged and passed over); the
// family only gives the completion its action shape.
class IntroFailure : public FailureFamily<IntroFailure, IntroUnexpectedFailure> {
public:
    static constexpr const char *name = "IntroFailure";
    using FailureFamily::FailureFamily;
    PresentationPair present(const Translations &t) const override {
        return {t.text(QT_TRID_NOOP("failure.unexpected")), std::nullopt};
    }
};

// The intro screen's state: it picks the region and the language once, when the screen
// is first shown, and completes the intro when Start is pressed with the terms agreed.
class IntroNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"intro\"")
    VARCEL_PRES_LOGGER(IntroPage)
    // From the first accepted press on; it never returns to false.
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
public:
    static constexpr const char *kHolder = "intro";

    struct Services {
        RegionSelector &regions;
        AnalyticsController &analytics;
        PreferencesNotifier<bool> &introCompleted;
        AppRouter &router;
    };

    explicit IntroNotifier(Services services, QObject *parent = nullptr);

    bool starting() const { return m_start.status() != MutationTracker::State::Idle; }

    // Start: without the agreement only termsRequired() is emitted; a press while starting
    // does nothing; otherwise the intro is recorded as completed and the home screen opens.
    Q_INVOKABLE void start(bool agreed);

Q_SIGNALS:
    void startingChanged();
    void termsRequired();
    void regionSelectionFinished();

private:
    QCoro::Task<void> selectRegion();
    static QCoro::Task<Result<void, IntroFailure>> complete(Services services);

    Services m_services;
    // Runs once: after the first accepted press it never returns to idle.
    MutationTracker m_start;
};

// Registers "intro", gone with its last lease.
void registerIntroHolder(AppContainer &container);
