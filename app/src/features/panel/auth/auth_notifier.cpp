/*
 * Keeps the sign-in state of the panel session and moves it through loading to logged in, logged
 * out or error. login, fetch and logout deal with the session and the cache first and publish the
 * final state last, so a listener of published finds the session already settled. They take what
 * they need from the services before suspending and check a QPointer before publishing, because
 * the notifier may be destroyed while they wait. submit and signIn both lead to login; submit adds
 * the mutation tracker and the saving of credentials.
 */
#include "features/panel/auth/auth_notifier.h"

#include "features/panel/account/account_repository.h"
#include "features/panel/auth/auth_state_provider.h"
#include "features/panel/cache/cache_manager.h"
#include "features/panel/user/user_repository.h"
#include "features/connection/connection_notifier.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"

#include <QPointer>

namespace {

// Runs a prefetch whose failure nobody handles: it ends in the log of unhandled errors.
template <class T, class F>
QCoro::Task<void> failLoudly(QCoro::Task<Result<T, F>> running) {
    const Result<T, F> result = co_await std::move(running);
    if (!result)
        throw result.error();
}

}  // namespace

QString AuthState::kindName() const {
    switch (m_kind) {
    case Kind::loading: return QStringLiteral("loading");
    case Kind::loggedIn: return QStringLiteral("loggedIn");
    case Kind::loggedOut: return QStringLiteral("loggedOut");
    case Kind::error: return QStringLiteral("error");
    }
    // Reached only when m_kind holds none of the listed values. Without a default label the
    // compiler can warn about a kind that has no case.
    return {};
}

QString AuthState::toString() const {
    if (m_kind == Kind::error)
        return QStringLiteral("AuthState.error(error: %1)").arg(m_failure ? m_failure->toString() : QStringLiteral("null"));
    return QStringLiteral("AuthState.%1()").arg(kindName());
}

// Equal numbers let one enum be cast to the other. Reordering the states in only one of them stops
// the build here; a state added to both needs its own line.
static_assert(int(AuthState::Kind::loading) == int(AuthNotifier::Status::Loading) &&
              int(AuthState::Kind::loggedIn) == int(AuthNotifier::Status::LoggedIn) &&
              int(AuthState::Kind::loggedOut) == int(AuthNotifier::Status::LoggedOut) &&
              int(AuthState::Kind::error) == int(AuthNotifier::Status::Error));

// m_signIn is built from m_services and not from the moved-from parameter, so m_services must be
// declared before it in the class.
AuthNotifier::AuthNotifier(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_signIn(&m_services.translations.translations()) {
    connect(&m_signIn, &MutationTracker::stateChanged, this, &AuthNotifier::submittingChanged);
    connect(&m_signIn, &MutationTracker::failed, this, &AuthNotifier::failed);
}

// State and message are both replaced before the signal, so a listener reads a matching pair.
// Clearing the message first removes the text of an earlier error, and a failure without a message
// leaves it empty.
void AuthNotifier::publish(AuthState state) {
    m_state = std::move(state);
    m_errorMessage.clear();
    if (m_state.failure()) {
        const ErrorPresenter presenter(m_services.translations.translations());
        m_errorMessage = presenter.errorToPair(*m_state.failure()).message.value_or(QString());
    }
    Q_EMIT published();
}

QCoro::Task<AuthState> AuthNotifier::login(QString email, QString password) {
    const QPointer<AuthNotifier> self(this);
    UserRepository &users = m_services.users;
    AuthStateProvider &auth = m_services.auth;
    CacheManager &cache = m_services.cache;
    publish(AuthState::loading());
    // A count is compared because isLoggedIn could be false both before the sign-in and after a
    // logout during it. With 3 before the request and 4 after it, the answer belongs to a session
    // the user has left.
    const quint64 logoutsBefore = auth.logouts();
    QCoro::Task<Result<TokenEntity, UserFailure>> signing = users.login(email, password);
    const Result<TokenEntity, UserFailure> token = co_await std::move(signing);
    AuthState outcome = AuthState::loggedIn();
    if (token && auth.logouts() != logoutsBefore) {
        // The user logged out while the panel answered: the late sign-in is dropped, and the
        // token it stored goes again.
        log().info(QStringLiteral("a sign-in answered after a logout was dropped"));
        cache.cleanCurrentData();
        outcome = AuthState::loggedOut();
    } else if (token) {
        auth.login(token->authData);
    } else {
        // The logout count is looked at only for a valid token, so a failed sign-in ends in the
        // error state even when a logout came in between.
        outcome = AuthState::error(token.error());
    }
    // Only publishing needs the notifier. The session was updated through the references taken
    // above, and the outcome is returned in either case.
    if (self)
        self->publish(outcome);
    co_return outcome;
}

// Neither request waits for the other, and init waits for neither. Passing true makes
// getAccountInfo store the account in the cache as well.
void AuthNotifier::init() {
    runDetached(failLoudly(m_services.users.getUserConfig()), QStringLiteral("fetching the user configuration"));
    runDetached(failLoudly(m_services.accounts.getAccountInfo(true)), QStringLiteral("fetching the account"));
}

// Restores a session: one already logged in is kept, then the session's own token is tried, then
// the one from the cache. A token found this way is checked with the panel before loggedIn is
// published.
QCoro::Task<AuthState> AuthNotifier::fetch() {
    const QPointer<AuthNotifier> self(this);
    AuthStateProvider &auth = m_services.auth;
    CacheManager &cache = m_services.cache;
    AccountRepository &accounts = m_services.accounts;
    publish(AuthState::loading());
    if (auth.isLoggedIn()) {
        publish(AuthState::loggedIn());
        co_return AuthState::loggedIn();
    }

    // invalid decides the outcome, while cause only adds detail to the log. An empty token sets
    // invalid alone; a failed check sets both.
    std::optional<QString> invalid;
    std::optional<QString> cause;
    QString token = auth.authData();
    if (token.isEmpty()) {
        QCoro::Task<QString> reading = cache.getToken();
        token = co_await std::move(reading);
    }
    if (token.isEmpty()) {
        invalid = QStringLiteral("Token is null");
    } else {
        // The panel client takes the token from the session.
        auth.login(token);
        QCoro::Task<Result<bool, AccountFailure>> checking = accounts.validateToken();
        const Result<bool, AccountFailure> valid = co_await std::move(checking);
        // A check that fails for whatever reason counts as an invalid token. Testing valid first
        // also keeps *valid from being read when there is no value.
        if (!valid)
            cause = valid.error().toString();
        if (!valid || !*valid)
            invalid = QStringLiteral("Token is invalid false");
    }

    AuthState outcome = AuthState::loggedIn();
    if (invalid) {
        log().info(QStringLiteral("Token is invalid error ") + *invalid, cause);
        // The token was put into the session before it was checked, so a refused one has to be
        // taken out again.
        auth.logout();
        outcome = AuthState::loggedOut();
    }
    if (self)
        self->publish(outcome);
    co_return outcome;
}

// The session and the cache are cleared before the first suspension, so the user is logged out at
// once, however long the connection takes to stop.
QCoro::Task<void> AuthNotifier::logout() {
    const QPointer<AuthNotifier> self(this);
    // A copy of the callable, because the coroutine it starts may still use it after the notifier
    // and its services struct are gone.
    const std::function<QCoro::Task<void>()> abortConnection = m_services.abortConnection;
    m_services.auth.logout();
    m_services.cache.cleanCurrentData();
    try {
        QCoro::Task<void> aborting = abortConnection();
        co_await std::move(aborting);
    } catch (...) {
        // A failed abort is only logged: the logout itself is already done, and loggedOut is
        // published either way.
        log().warning(QStringLiteral("the connection was not aborted at logout"), ErrorObject::fromCurrentException());
    }
    if (self)
        self->publish(AuthState::loggedOut());
}

void AuthNotifier::submit(const QString &email, const QString &password, bool remember) {
    // A second press while the panel answers the first would sign in twice.
    m_signIn.run([=, this] { return submitAndRemember(email, password, remember); });
}

// The strings are taken by value because they are needed again after login has suspended, when the
// caller's own may be gone.
QCoro::Task<Result<void, UserFailure>> AuthNotifier::submitAndRemember(QString email, QString password, bool remember) {
    CacheManager &cache = m_services.cache;
    QCoro::Task<AuthState> signing = login(email, password);
    const AuthState outcome = co_await std::move(signing);
    // This runs for every outcome, so a failed sign-in also reaches the credential store. remember
    // is passed on without being tested here.
    cache.saveCacheCredentials(email, password, remember);
    // An outcome without a failure, such as a sign-in dropped after a logout, counts as a success
    // for the tracker.
    if (outcome.failure())
        co_return failure(*outcome.failure());
    co_return Result<void, UserFailure>();
}

namespace {
// Drops the state to get a task without a value; login publishes that state itself.
QCoro::Task<void> awaitSignIn(QCoro::Task<AuthState> signing) { co_await std::move(signing); }
}  // namespace

void AuthNotifier::signIn(const QString &email, const QString &password) {
    runDetached(awaitSignIn(login(email, password)), QStringLiteral("signing in"));
}

void AuthNotifier::loadRememberedCredentials() {
    runDetached(readRemembered(), QStringLiteral("reading the remembered sign-in"));
}

QCoro::Task<void> AuthNotifier::readRemembered() {
    const QPointer<AuthNotifier> self(this);
    CacheManager &cache = m_services.cache;
    QCoro::Task<QMap<QString, QString>> reading = cache.loadCacheCredentials();
    const QMap<QString, QString> remembered = co_await std::move(reading);
    // With nothing remembered no signal is sent. A key missing from a map that is not empty
    // arrives as an empty string.
    if (!self || remembered.isEmpty())
        co_return;
    Q_EMIT self->rememberedCredentials(remembered.value(storeKeyText(StoreKey::email)),
                                       remembered.value(storeKeyText(StoreKey::password)));
}

void registerAuthHolder(AppContainer &container) {
    container.registerHolder(
        QStringLiteral("authNotifier"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            // The connection notifier is looked up only when a logout calls the lambda, so making
            // this holder does not ask for it. The container must outlive the holder.
            AppContainer *root = &c;
            return new AuthNotifier(AuthNotifier::Services{
                c.get<UserRepository>(), c.get<AccountRepository>(), c.get<AuthStateProvider>(), c.get<CacheManager>(),
                c.get<TranslationsProvider>(), [root] { return root->get<ConnectionNotifier>().abortConnection(); }});
        },
        std::chrono::milliseconds(0));
}

#include "moc_auth_notifier.cpp"
