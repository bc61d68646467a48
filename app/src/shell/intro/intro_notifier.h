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
// The preferences refused to record the completed intro (a full disk, a folder that cannot
// be written): the intro is not done, and Start may be pressed again.
struct IntroNotStoredFailure : ExpectedFailure {
    static constexpr const char *caseName = "notStored";
    QList<QPair<QString, QString>> fields() const { return {}; }
    bool operator==(const IntroNotStoredFailure &) const = default;
};

// Completing the intro fails only when its completion cannot be stored (disabling analytics
// that fails is logged and passed over).
class IntroFailure : public FailureFamily<IntroFailure, IntroUnexpectedFailure, IntroNotStoredFailure> {
public:
    static constexpr const char *name = "IntroFailure";
    using FailureFamily::FailureFamily;
    PresentationPair present(const Translations &t) const override {
        if (as<IntroNotStoredFailure>())
            return {t.text(QT_TRID_NOOP("failure.unexpected")), t.text(QT_TRID_NOOP("intro.notStored"))};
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
    // From an accepted press until the home screen opens; false again when the completion
    // could not be stored.
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
public:
    static constexpr const char *kHolder = "intro";

    IntroNotifier(RegionSelector &regions, AnalyticsController &analytics, PreferencesNotifier<bool> &introCompleted,
                  AppRouter &router, const Translations &t, QObject *parent = nullptr);

    bool starting() const {
        return m_start.status() == MutationTracker::State::InProgress || m_start.status() == MutationTracker::State::Success;
    }

    // Start: without the agreement only termsRequired() is emitted; a press while starting
    // does nothing; otherwise the intro is recorded as completed and the home screen opens.
    // A completion that cannot be stored stays on the intro and leaves as `failed`.
    Q_INVOKABLE void start(bool agreed);

Q_SIGNALS:
    void startingChanged();
    void termsRequired();
    void failed(const QString &errorType, const QString &errorMessage);
    void regionSelectionFinished();

private:
    QCoro::Task<void> selectRegion();
    // What the completion needs, copied into it: it may outlive the holder.
    struct Services {
        RegionSelector &regions;
        AnalyticsController &analytics;
        PreferencesNotifier<bool> &introCompleted;
        AppRouter &router;
        const Translations &translations;
    };
    static QCoro::Task<Result<void, IntroFailure>> complete(Services services);

    Services m_services;
    // Runs until it succeeds once.
    MutationTracker m_start;
};

// Registers "intro", gone with its last lease.
void registerIntroHolder(AppContainer &container);
