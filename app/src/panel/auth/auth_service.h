#pragma once

#include "panel/auth/auth_state.h"

#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

class AccountRepository;
class AppContainer;
class AuthStateProvider;
class CacheManager;
class UserRepository;

// The session's actions for the whole app, with or without a screen: signing in, the
// start-up check of a stored token, and logging out. The sign-in screen's `AuthNotifier`
// presents them; start-up, the settings' logout and the tray call them directly.
class AuthService : public QObject {
    Q_OBJECT
    VARCEL_INFRA_LOGGER(AuthNotifier)
public:
    // What the start-up check waits for: the secure store's token, then the panel's answer.
    enum class CheckStage { ReadingToken, AskingPanel };
    Q_ENUM(CheckStage)

    // `abortConnection` disconnects when connected or connecting and does nothing otherwise;
    // `show` shows a location through the router (after its redirect).
    AuthService(UserRepository &users, AccountRepository &accounts, AuthStateProvider &auth, CacheManager &cache,
                std::function<QCoro::Task<void>()> abortConnection, std::function<void(const QString &)> show,
                QObject *parent = nullptr);
    static std::unique_ptr<AuthService> create(AppContainer &container);

    // Signs in (the repository stores the token) and turns the session logged in; answers
    // loggedIn(), error(failure), or loggedOut() for a sign-in answered after a logout.
    QCoro::Task<AuthState> login(QString email, QString password);
    // The sign-in road of the sign-in and sign-up forms: login(), then, signed in, the
    // prefetch started and home shown (the redirect may show the intro first); a sign-in
    // answered after a logout shows the sign-in page. A failure shows nothing: it is answered.
    QCoro::Task<AuthState> enter(QString email, QString password);
    // What home needs first, fetched and cached without waiting: the user configuration, then
    // the account. Their failures are only logged.
    void prefetch();
    // The start-up check of the session's or the stored token against the panel: loggedIn()
    // or loggedOut(). A refused token stays stored for the next start.
    QCoro::Task<AuthState> fetch();
    // Ends the session, clears the signed-in data of the panel cache and completes once the
    // connection is aborted; then `loggedOut`.
    QCoro::Task<void> logout();

Q_SIGNALS:
    void loggedOut();
    // The start-up check goes on to its next stage.
    void checking(AuthService::CheckStage stage);

private:
    struct Services {
        UserRepository &users;
        AccountRepository &accounts;
        AuthStateProvider &auth;
        CacheManager &cache;
        std::function<QCoro::Task<void>()> abortConnection;
        std::function<void(const QString &)> show;
    };
    Services m_services;
};
