#pragma once

#include "panel/user/user_failure.h"

#include "core/async/async_mutation.h"
#include "core/container/app_container.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <memory>

class AppRouter;
class AuthService;
class ConnectionNotifier;

// The settings page's actions that outlive the page. Views reach it as the QML singleton
// UserSettingActions.
class UserSettingActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_PRES_LOGGER(UserSettingActions)
    Q_PROPERTY(MutationTracker *logoutAction READ logoutTracker CONSTANT)
public:
    UserSettingActions(Lazy<AuthService> auth, Lazy<ConnectionNotifier> connection, Lazy<AppRouter> router,
                       const Translations *translations, QObject *parent = nullptr);
    static std::unique_ptr<UserSettingActions> create(AppContainer &container);
    static UserSettingActions *create(QQmlEngine *, QJSEngine *);  // the container's instance

    // Logging out, each step after the previous one: the session is marked signed out, the
    // sign-out runs (signed-in data and connection), the connection is aborted once more,
    // and the router goes to "/login". A failed step stops the ones after it.
    QCoro::Task<Result<void, UserFailure>> handleLogout();
    Q_INVOKABLE void logout();
    MutationTracker *logoutTracker() { return &m_logout; }

private:
    Lazy<AuthService> m_auth;
    Lazy<ConnectionNotifier> m_connection;
    Lazy<AppRouter> m_router;
    MutationTracker m_logout;
};
