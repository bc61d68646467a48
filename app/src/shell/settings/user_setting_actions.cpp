#include "shell/settings/user_setting_actions.h"

#include "panel/panel_routes.h"
#include "engine/connection/connection_notifier.h"
#include "panel/auth/auth_service.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/router/app_router.h"

UserSettingActions::UserSettingActions(AppContainer &container, const Translations *translations, QObject *parent)
    : QObject(parent), m_container(container), m_logout(translations) {}

std::unique_ptr<UserSettingActions> UserSettingActions::create(AppContainer &container) {
    return std::make_unique<UserSettingActions>(container, &container.get<TranslationsProvider>().translations());
}

UserSettingActions *UserSettingActions::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<UserSettingActions>();
}

QCoro::Task<Result<void, UserFailure>> UserSettingActions::handleLogout() {
    AppContainer &c = m_container;
    QCoro::Task<void> signingOut = c.get<AuthService>().logout();
    co_await std::move(signingOut);
    QCoro::Task<void> aborting = c.get<ConnectionNotifier>().abortConnection();
    co_await std::move(aborting);
    const LoginRoute login;
    c.get<AppRouter>().go(login);
    co_return Result<void, UserFailure>();
}

void UserSettingActions::logout() {
    m_logout.run([this] { return handleLogout(); });
}

#include "moc_user_setting_actions.cpp"
