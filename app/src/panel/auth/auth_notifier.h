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

class AppContainer;
class AuthService;
class CacheManager;
class TranslationsProvider;

// The sign-in actions: signing in, the prefetch after it, the start-up token check and
// logging out. Every state it reaches is published (`published`), also one equal to the
// last. Views read the state's kind and, for a failed sign-in, its message as the error
// presenter gives it in the language of that moment. The sign-in form's press and the
// sign-up form's sign-in each take the session's sign-in road (signed in: prefetch, then
// home) as one tracked action: a second press while it runs does nothing, and its failure
// leaves as `failed` or `signUpSignInFailed`. Work that outlives the holder still changes the
// session and the page shown, but publishes nothing.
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
    AuthNotifier(CacheManager &cache, TranslationsProvider &translations, AuthService &session,
                 QObject *parent = nullptr);

    const AuthState &state() const { return m_state; }
    Status status() const { return Status(int(m_state.kind())); }
    QString errorMessage() const { return m_errorMessage; }
    bool submitting() const { return m_signIn.inProgress(); }

    // Signs in (the repository stores the token) and turns the session logged in; answers
    // loggedIn() or error(failure).
    QCoro::Task<AuthState> login(QString email, QString password);
    // Starts fetching the user configuration and the account (both cached), in this order,
    // without waiting; their failures are only logged.
    void init();
    // The start-up check of the session's or the stored token against the panel: loggedIn()
    // or loggedOut(). A refused token stays stored for the next start.
    QCoro::Task<AuthState> fetch();
    // Ends the session, clears the signed-in data of the panel cache and completes once the
    // connection is aborted, then publishes loggedOut().
    QCoro::Task<void> logout();

    // The sign-in form's press: the sign-in road, then, whatever its outcome, the e-mail and
    // password are remembered (remember) or forgotten (not).
    Q_INVOKABLE void submit(const QString &email, const QString &password, bool remember);
    // The sign-in road remembering nothing (the sign-up form's, once the account exists).
    Q_INVOKABLE void signIn(const QString &email, const QString &password);
    // Emits rememberedCredentials() when both an e-mail and a password are remembered.
    Q_INVOKABLE void loadRememberedCredentials();

Q_SIGNALS:
    void published();
    void submittingChanged();
    // A press of the sign-in form failed: the failure as the user reads it.
    void failed(const QString &errorType, const QString &errorMessage);
    // The sign-up form's sign-in failed: the failure as the user reads it.
    void signUpSignInFailed(const QString &errorType, const QString &errorMessage);
    void rememberedCredentials(const QString &email, const QString &password);

private:
    void publish(AuthState state);
    // Publishes loading, then the outcome of the session's action that `start()` begins.
    QCoro::Task<AuthState> publishOutcome(std::function<QCoro::Task<AuthState>()> start);
    // The session's sign-in road, published.
    QCoro::Task<AuthState> enter(QString email, QString password);
    QCoro::Task<Result<void, UserFailure>> submitAndRemember(QString email, QString password, bool remember);
    QCoro::Task<Result<void, UserFailure>> enterAfterSignUp(QString email, QString password);
    QCoro::Task<void> readRemembered();

    CacheManager &m_cache;
    TranslationsProvider &m_translations;
    AuthService &m_session;
    AuthState m_state = AuthState::loading();
    QString m_errorMessage;
    MutationTracker m_signIn;
    MutationTracker m_signUpSignIn;
};

// Registers "auth", gone with its last lease.
void registerAuthHolder(AppContainer &container);
