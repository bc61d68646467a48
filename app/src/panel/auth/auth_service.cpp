#include "panel/auth/auth_service.h"

#include "panel/account/account_repository.h"
#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/user/user_repository.h"
#include "engine/connection/connection_notifier.h"

#include "core/container/app_container.h"

AuthService::AuthService(Services services, QObject *parent) : QObject(parent), m_services(std::move(services)) {}

std::unique_ptr<AuthService> AuthService::create(AppContainer &c) {
    AppContainer *root = &c;
    return std::make_unique<AuthService>(
        Services{c.get<UserRepository>(), c.get<AccountRepository>(), c.get<AuthStateProvider>(), c.get<CacheManager>(),
                 [root] { return root->get<ConnectionNotifier>().abortConnection(); }});
}

QCoro::Task<AuthState> AuthService::login(QString email, QString password) {
    UserRepository &users = m_services.users;
    AuthStateProvider &auth = m_services.auth;
    CacheManager &cache = m_services.cache;
    const quint64 logoutsBefore = auth.logouts();
    QCoro::Task<Result<TokenEntity, UserFailure>> signing = users.login(email, password);
    const Result<TokenEntity, UserFailure> token = co_await std::move(signing);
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
    if (auth.isLoggedIn())
        co_return AuthState::loggedIn();

    std::optional<QString> invalid;
    std::optional<QString> cause;
    QString token = auth.authData();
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
        if (!valid || !*valid)
            invalid = QStringLiteral("Token is invalid false");
    }
    if (!invalid)
        co_return AuthState::loggedIn();
    log().info(QStringLiteral("Token is invalid error ") + *invalid, cause);
    auth.logout();
    co_return AuthState::loggedOut();
}

QCoro::Task<void> AuthService::logout() {
    const std::function<QCoro::Task<void>()> abortConnection = m_services.abortConnection;
    m_services.auth.logout();
    m_services.cache.cleanCurrentData();
    try {
        QCoro::Task<void> aborting = abortConnection();
        co_await std::move(aborting);
    } catch (...) {
        log().warning(QStringLiteral("the connection was not aborted at logout"), ErrorObject::fromCurrentException());
    }
    Q_EMIT loggedOut();
}

#include "moc_auth_service.cpp"
