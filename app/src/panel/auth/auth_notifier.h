#pragma once

#include "panel/auth/auth_state.h"
#include "panel/user/user_failure.h"

#include "core/async/async_mutation.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountRepository;
class AppContainer;
class AuthService;
class CacheManager;
class TranslationsProvider;
class UserRepository;

// The sign-in actions: signing in, the prefetch after it, the start-up token check and
// logging out. Every state it reaches is published (`published`), also one equal to the
// last. Views read the state's kind and, for a failed sign-in, its message as the error
// presenter gives it in the language of that moment. A press of the sign-in form is one
// tracked action: a second press while it runs does nothing, and its failure leaves as
// `failed`. Work that outlives the holder still changes the session, but publishes nothing.
class AuthNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"auth\"")
    VARCEL_INFRA_LOGGER(AuthNotifier)
    Q_PROPERTY(Status state READ status NOTIFY published)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY published)
    // A press of the sign-in form is being answered (by the panel, then the keyring).
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
public:
    // AuthState::Kind, value for value.
    enum class Status { Loading, LoggedIn, LoggedOut, Error };
    Q_ENUM(Status)

    static constexpr const char *kHolder = "auth";

    // What the holder needs beside the session: the prefetch, the remembered sign-in, texts.
    struct Services {
        UserRepository &users;
        AccountRepository &accounts;
        CacheManager &cache;
        TranslationsProvider &translations;
    };

    AuthNotifier(Services services, AuthService &session, QObject *parent = nullptr);

    const AuthState &state() const { return m_state; }
    Status status() const { return Status(int(m_state.kind())); }
    QString errorMessage() const { return m_errorMessage; }
    bool submitting() const { return m_signIn.inProgress(); }

    // Signs in (the repository stores the token) and turns the session logged in; answers
    // loggedIn() or error(failure).
    QCoro::Task<AuthState> login(QString email, QString password);
    // Starts fetching the user configuration and the account (both cached), in this order,
    // without waiting; their failures are only logged.
    Q_INVOKABLE void init();
    // The start-up check of the session's or the stored token against the panel: loggedIn()
    // or loggedOut(). A refused token stays stored for the next start.
    QCoro::Task<AuthState> fetch();
    // Ends the session, clears the signed-in data of the panel cache and completes once the
    // connection is aborted, then publishes loggedOut().
    QCoro::Task<void> logout();

    // The sign-in form's press: login(), then, whatever its outcome, the e-mail and password
    // are remembered (remember) or forgotten (not).
    Q_INVOKABLE void submit(const QString &email, const QString &password, bool remember);
    // A sign-in that remembers nothing (the sign-up form's, once the account exists); the
    // outcome is published.
    Q_INVOKABLE void signIn(const QString &email, const QString &password);
    // Emits rememberedCredentials() when both an e-mail and a password are remembered.
    Q_INVOKABLE void loadRememberedCredentials();

Q_SIGNALS:
    void published();
    void submittingChanged();
    // A press of the sign-in form failed: the failure as the user reads it.
    void failed(const QString &errorType, const QString &errorMessage);
    void rememberedCredentials(const QString &email, const QString &password);

private:
    void publish(AuthState state);
    QCoro::Task<Result<void, UserFailure>> submitAndRemember(QString email, QString password, bool remember);
    QCoro::Task<void> readRemembered();

    Services m_services;
    AuthService &m_session;
    AuthState m_state = AuthState::loading();
    QString m_errorMessage;
    MutationTracker m_signIn;
};

// Registers "auth", gone with its last lease.
void registerAuthHolder(AppContainer &container);
