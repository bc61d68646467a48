/*
 * Logs the user out through one coroutine run by a mutation tracker, which views can watch.
 * logout() hands handleLogout to the tracker; it awaits the auth service, then the connection, and
 * only then moves the router. These three are held lazily and fetched by the step that uses them.
 */
#include "shell/settings/user_setting_actions.h"

#include "panel/panel_routes.h"
#include "engine/connection/connection_notifier.h"
#include "panel/auth/auth_service.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/router/app_router.h"

UserSettingActions::UserSettingActions(Lazy<AuthService> auth, Lazy<ConnectionNotifier> connection,
                                       Lazy<AppRouter> router, const Translations *translations, QObject *parent)
    : QObject(parent), m_auth(std::move(auth)), m_connection(std::move(connection)), m_router(std::move(router)),
      m_logout(translations) {}

std::unique_ptr<UserSettingActions> UserSettingActions::create(AppContainer &c) {
    return std::make_unique<UserSettingActions>(c.lazy<AuthService>(), c.lazy<ConnectionNotifier>(),
                                                c.lazy<AppRouter>(), &c.get<TranslationsProvider>().translations());
}

UserSettingActions *UserSettingActions::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<UserSettingActions>();
}

QCoro::Task<Result<void, UserFailure>> UserSettingActions::handleLogout() {
    QCoro::Task<void> signingOut = m_auth.get().logout();
    co_await std::move(signingOut);
    QCoro::Task<void> aborting = m_connection.get().abortConnection();
    co_await std::move(aborting);
    const LoginRoute login;
    m_router.get().go(login);
    // The only result returned is success: a step that throws leaves through its co_await, before
    // the router moves.
    co_return Result<void, UserFailure>();
}

void UserSettingActions::logout() {
    m_logout.run([this] { return handleLogout(); });
}

#include "moc_user_setting_actions.cpp"
