#pragma once

#include "shell/auto_start/auto_start_failure.h"

#include "core/async/async_mutation.h"
#include "core/logger/logger.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <memory>
#include <optional>

class AppContainer;
class LaunchAtLogin;
class TranslationsProvider;

// Whether the application starts when the user logs in, switched through the platform's
// launch-at-login service. Loaded once at start-up (`build`); the switch of the settings
// page is one tracked action at a time, whose failure leaves the state as it was and is
// reported as `failed`. Views reach it as the QML singleton AutoStartNotifier.
class AutoStartNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_INFRA_LOGGER(AutoStartNotifier)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(MutationTracker *toggle READ toggle CONSTANT)
public:
    AutoStartNotifier(std::unique_ptr<LaunchAtLogin> service, QString appName, QString executablePath,
                      const Translations *translations, QObject *parent = nullptr);
    ~AutoStartNotifier() override;
    static std::unique_ptr<AutoStartNotifier> create(AppContainer &container);
    static AutoStartNotifier *create(QQmlEngine *, QJSEngine *);  // the container's instance

    // Sets the service up and reads whether launch at login is on; a failure leaves the
    // holder unloaded.
    Result<bool, AutoStartFailure> build();
    QCoro::Task<Result<void, AutoStartFailure>> enable();
    QCoro::Task<Result<void, AutoStartFailure>> disable();

    bool enabled() const { return m_enabled.value_or(false); }
    bool loaded() const { return m_enabled.has_value(); }
    MutationTracker *toggle() { return &m_toggle; }
    // The switch of the settings page.
    Q_INVOKABLE void setEnabled(bool on);

Q_SIGNALS:
    void changed();
    void failed(const QString &errorType, const QString &errorMessage);

private:
    std::unique_ptr<LaunchAtLogin> m_service;
    QString m_appName;
    QString m_executablePath;
    std::optional<bool> m_enabled;
    MutationTracker m_toggle;
};
