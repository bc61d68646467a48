/*
 * Carries out sign-in, the start-up token check and logout across the repositories, the session
 * state, the panel cache, the connection and the router. enter() builds on login() and adds the
 * prefetch and the page to show. login() and logout() may overlap: logout() ends the session
 * before it first waits, and login() compares logout counts to notice that. fetch() puts a stored
 * token into the session before the panel is asked, and takes it out again if it is refused.
 */
#include "panel/auth/auth_service.h"

#include "panel/account/account_repository.h"
#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/user/user_repository.h"
#include "engine/connection/connection_notifier.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/router/app_router.h"

#include <QPointer>

namespace {

// Runs a prefetch whose failure nobody handles: it ends in the log of unhandled errors.
template <class T, class F>
QCoro::Task<void> failLoudly(QCoro::Task<Result<T, F>> running) {
    const Result<T, F> result = co_await std::move(running);
    // The task returns nothing, so a failed result would vanish here; thrown, it reaches
    // runDetached() as an exception.
    if (!result)
        throw result.error();
}

}  // namespace

AuthService::AuthService(UserRepository &users, AccountRepository &accounts, AuthStateProvider &auth,
                         CacheManager &cache, std::function<QCoro::Task<void>()> abortConnection,
                         std::function<void(const QString &)> show, QObject *parent)
    : QObject(parent), m_services{users, accounts, auth, cache, std::move(abortConnection), std::move(show)} {}

std::unique_ptr<AuthService> AuthService::create(AppContainer &c) {
    // The connection and the router are fetched inside the lambdas, when a logout or a page change
    // needs them, not while the service is being created.
    const Lazy<ConnectionNotifier> connection = c.lazy<ConnectionNotifier>();
    const Lazy<AppRouter> router = c.lazy<AppRouter>();
    return std::make_unique<AuthService>(
        c.get<UserRepository>(), c.get<AccountRepository>(), c.get<AuthStateProvider>(), c.get<CacheManager>(),
        [connection] { return connection.get().abortConnection(); },
        [router](const QString &location) { router.get().go(location); });
}

QCoro::Task<AuthState> AuthService::enter(QString email, QString password) {
    // If the service is gone after the wait, the outcome is still answered, but no prefetch starts
    // and no page is shown, since both need its members.
    const QPointer<AuthService> self(this);
    QCoro::Task<AuthState> signing = login(std::move(email), std::move(password));
    const AuthState outcome = co_await std::move(signing);
    if (!self)
        co_return outcome;
    if (outcome == AuthState::loggedIn()) {
        prefetch();
        m_services.show(Routes::homeLocation());
    } else if (outcome == AuthState::loggedOut()) {
        m_services.show(Routes::signInLocation());
    }
    co_return outcome;
}

void AuthService::prefetch() {
    // The two fetches are independent: the account is requested even when the user configuration
    // fails.
    runDetached(failLoudly(m_services.users.getUserConfig()), QStringLiteral("fetching the user configuration"));
    runDetached(failLoudly(m_services.accounts.getAccountInfo(true)), QStringLiteral("fetching the account"));
}

QCoro::Task<AuthState> AuthService::login(QString email, QString password) {
    UserRepository &users = m_services.users;
    AuthStateProvider &auth = m_services.auth;
    CacheManager &cache = m_services.cache;
    // The session is logged out before an ordinary sign-in too, so its state alone could not
    // reveal a logout during the wait. The count can: 2 before and 3 after means the answer came
    // too late.
    const quint64 logoutsBefore = auth.logouts();
    QCoro::Task<Result<TokenEntity, UserFailure>> signing = users.login(email, password);
    const Result<TokenEntity, UserFailure> token = co_await std::move(signing);
    // A failed sign-in skips this branch and is answered as error(), even if a logout came in
    // between.
    if (token && auth.logouts() != logoutsBefore) {
        // The user logged out while the panel answered: the late sign-in is dropped, and the
        // token it stored goes again.
        log().info(QStringLiteral("a sign-in answered after a logout was dropped"));
        cache.cleanCurrentData();
        co_return AuthState::loggedOut();
    }
    if (!token)
        co_return AuthState::error(token.error());
    auth.login(token->authData);
    co_return AuthState::loggedIn();
}

QCoro::Task<AuthState> AuthService::fetch() {
    AuthStateProvider &auth = m_services.auth;
    CacheManager &cache = m_services.cache;
    AccountRepository &accounts = m_services.accounts;
    // A session already logged in is answered at once, without reading the store or asking the
    // panel.
    if (auth.isLoggedIn())
        co_return AuthState::loggedIn();

    // Setting this reason is what leads to loggedOut() below; the cause only adds the failure's
    // text to the log.
    std::optional<QString> invalid;
    std::optional<QString> cause;
    QString token = auth.authData();
    // The store is read only when the session holds no token, so ReadingToken may never be
    // signalled. A failed read also gives an empty token, which ends the check before AskingPanel.
    if (token.isEmpty()) {
        Q_EMIT checking(CheckStage::ReadingToken);
        QCoro::Task<QString> reading = cache.getToken();
        token = co_await std::move(reading);
    }
    if (token.isEmpty()) {
        invalid = QStringLiteral("Token is null");
    } else {
        // The panel client takes the token from the session.
        auth.login(token);
        Q_EMIT this->checking(CheckStage::AskingPanel);
        QCoro::Task<Result<bool, AccountFailure>> validating = accounts.validateToken();
        const Result<bool, AccountFailure> valid = co_await std::move(validating);
        if (!valid)
            cause = valid.error().toString();
        // A failed request rejects the token just as an answer of false does. The failure is
        // tested first because only a success has a value to read.
        if (!valid || !*valid)
            invalid = QStringLiteral("Token is invalid false");
    }
    if (!invalid)
        co_return AuthState::loggedIn();
    log().info(QStringLiteral("Token is invalid error ") + *invalid, cause);
    // This ends only the session state, undoing the login above. Unlike the service's own
    // logout(), it leaves the cache and the connection alone and does not emit loggedOut.
    auth.logout();
    co_return AuthState::loggedOut();
}

QCoro::Task<void> AuthService::logout() {
    const std::function<QCoro::Task<void>()> abortConnection = m_services.abortConnection;
    m_services.auth.logout();
    m_services.cache.cleanCurrentData();
    // A failed abort is only logged, so that loggedOut is still emitted and its listeners leave
    // the signed-in state.
    try {
        QCoro::Task<void> aborting = abortConnection();
        co_await std::move(aborting);
    } catch (...) {
        log().warning(QStringLiteral("the connection was not aborted at logout"), ErrorObject::fromCurrentException());
    }
    Q_EMIT loggedOut();
}

#include "moc_auth_service.cpp"
