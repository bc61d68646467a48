#include "panel/auth/auth_notifier.h"

#include "panel/account/account_repository.h"
#include "panel/auth/auth_service.h"
#include "panel/cache/cache_manager.h"
#include "panel/user/user_repository.h"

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

static_assert(int(AuthState::Kind::loading) == int(AuthNotifier::Status::Loading) &&
              int(AuthState::Kind::loggedIn) == int(AuthNotifier::Status::LoggedIn) &&
              int(AuthState::Kind::loggedOut) == int(AuthNotifier::Status::LoggedOut) &&
              int(AuthState::Kind::error) == int(AuthNotifier::Status::Error));

AuthNotifier::AuthNotifier(Services services, AuthService &session, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_session(session),
      m_signIn(&m_services.translations.translations()) {
    // A logout from anywhere (settings, tray, this holder) is this holder's too.
    connect(&session, &AuthService::loggedOut, this, [this] { publish(AuthState::loggedOut()); });
    connect(&m_signIn, &MutationTracker::stateChanged, this, &AuthNotifier::submittingChanged);
    connect(&m_signIn, &MutationTracker::failed, this, &AuthNotifier::failed);
}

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
    publish(AuthState::loading());
    QCoro::Task<AuthState> signing = m_session.login(std::move(email), std::move(password));
    AuthState outcome = co_await std::move(signing);
    if (self)
        self->publish(outcome);
    co_return outcome;
}

void AuthNotifier::init() {
    runDetached(failLoudly(m_services.users.getUserConfig()), QStringLiteral("fetching the user configuration"));
    runDetached(failLoudly(m_services.accounts.getAccountInfo(true)), QStringLiteral("fetching the account"));
}

QCoro::Task<AuthState> AuthNotifier::fetch() {
    const QPointer<AuthNotifier> self(this);
    publish(AuthState::loading());
    QCoro::Task<AuthState> checking = m_session.fetch();
    AuthState outcome = co_await std::move(checking);
    if (self)
        self->publish(outcome);
    co_return outcome;
}

QCoro::Task<void> AuthNotifier::logout() {
    // The session publishes loggedOut() here once it is over.
    QCoro::Task<void> ending = m_session.logout();
    co_await std::move(ending);
}

void AuthNotifier::submit(const QString &email, const QString &password, bool remember) {
    // A second press while the panel answers the first would sign in twice.
    m_signIn.run([=, this] { return submitAndRemember(email, password, remember); });
}

QCoro::Task<Result<void, UserFailure>> AuthNotifier::submitAndRemember(QString email, QString password, bool remember) {
    CacheManager &cache = m_services.cache;
    QCoro::Task<AuthState> signing = login(email, password);
    const AuthState outcome = co_await std::move(signing);
    cache.saveCacheCredentials(email, password, remember);
    if (outcome.failure())
        co_return failure(*outcome.failure());
    co_return Result<void, UserFailure>();
}

namespace {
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
    if (!self || remembered.isEmpty())
        co_return;
    Q_EMIT self->rememberedCredentials(remembered.value(storeKeyText(StoreKey::email)),
                                       remembered.value(storeKeyText(StoreKey::password)));
}

void registerAuthHolder(AppContainer &container) {
    container.registerHolder<AuthNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new AuthNotifier(AuthNotifier::Services{c.get<UserRepository>(), c.get<AccountRepository>(),
                                                           c.get<CacheManager>(), c.get<TranslationsProvider>()},
                                    c.get<AuthService>());
        },
        std::chrono::milliseconds(0));
}

#include "moc_auth_notifier.cpp"
