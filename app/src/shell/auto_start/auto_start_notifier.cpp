/*
 * Mirrors the platform's launch-at-login setting and changes it on request. The cached value is
 * empty until build has read the service, and afterwards it moves only once the service has
 * accepted a change. Requests from views pass through the mutation tracker, which passes on their
 * failures; code that calls enable or disable directly must look at the returned result itself.
 */
#include "shell/auto_start/auto_start_notifier.h"

#include "core/app_info/app_info_entity.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/platform/launch_at_login.h"

#include <QCoreApplication>

AutoStartNotifier::AutoStartNotifier(std::unique_ptr<LaunchAtLogin> service, QString appName,
                                     QString executablePath, const Translations *translations, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_appName(std::move(appName)),
      m_executablePath(std::move(executablePath)), m_toggle(translations) {
    connect(&m_toggle, &MutationTracker::failed, this, &AutoStartNotifier::failed);
    // The switch shows the state again after a refused change.
    connect(&m_toggle, &MutationTracker::stateChanged, this, &AutoStartNotifier::changed);
}

// Defined here because the header only forward-declares LaunchAtLogin, and unique_ptr needs the
// complete type to delete it.
AutoStartNotifier::~AutoStartNotifier() = default;

std::unique_ptr<AutoStartNotifier> AutoStartNotifier::create(AppContainer &container) {
    return std::make_unique<AutoStartNotifier>(LaunchAtLogin::create(), container.get<AppInfoEntity>().name,
                                               QCoreApplication::applicationFilePath(),
                                               &container.get<TranslationsProvider>().translations());
}

AutoStartNotifier *AutoStartNotifier::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<AutoStartNotifier>();
}

Result<bool, AutoStartFailure> AutoStartNotifier::build() {
    // The service gets the name and path before it is asked for its state.
    m_service->setup(m_appName, m_executablePath);
    const Result<bool, QString> on = m_service->isEnabled();
    if (!on)
        return failure(AutoStartFailure(AutoStartServiceError(on.error())));
    log().info(QStringLiteral("auto start is [%1]").arg(*on ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
    m_enabled = *on;
    Q_EMIT changed();
    return *on;
}

QCoro::Task<Result<void, AutoStartFailure>> AutoStartNotifier::enable() {
    log().debug(QStringLiteral("enabling auto start"));
    const Result<void, QString> done = m_service->enable();
    // Returning before the assignment keeps the old value, so a refused change leaves enabled as
    // it was.
    if (!done)
        co_return failure(AutoStartFailure(AutoStartServiceError(done.error())));
    m_enabled = true;
    Q_EMIT changed();
    co_return Result<void, AutoStartFailure>();
}

QCoro::Task<Result<void, AutoStartFailure>> AutoStartNotifier::disable() {
    log().debug(QStringLiteral("disabling auto start"));
    const Result<void, QString> done = m_service->disable();
    if (!done)
        co_return failure(AutoStartFailure(AutoStartServiceError(done.error())));
    m_enabled = false;
    Q_EMIT changed();
    co_return Result<void, AutoStartFailure>();
}

void AutoStartNotifier::setEnabled(bool on) {
    // The lambda reads its captured flag before the chosen coroutine starts, so the coroutine
    // depends on this object but not on the lambda.
    m_toggle.run([this, on] { return on ? enable() : disable(); });
}

#include "moc_auto_start_notifier.cpp"
