/*
 * Presents the session's actions to views as a published state with an error text. login(),
 * enter() and fetch() all go through publishOutcome(), which publishes loading, awaits the service
 * and publishes its answer. submit() and signIn() wrap the same enter() in separate trackers, so
 * each reports failure by its own signal. logout() publishes nothing itself: the service's
 * loggedOut signal does that, whoever asked for the logout.
 */
#include "panel/auth/auth_notifier.h"

#include "panel/auth/auth_service.h"
#include "panel/cache/cache_manager.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"

#include <QPointer>

namespace {

// A sign-in as a tracked action: its failure, or its success whatever else it ended in.
Result<void, UserFailure> actionResult(const AuthState &outcome) {
    // Only error() carries a failure. A sign-in dropped because of a logout ends as loggedOut(),
    // so it counts as success here and raises no failure signal.
    if (outcome.failure())
        return failure(*outcome.failure());
    return {};
}

}  // namespace

// status() converts the kind by its integer value, so reordering either enum alone must stop the
// build rather than show views the wrong state.
static_assert(int(AuthState::Kind::loading) == int(AuthNotifier::Status::Loading) &&
              int(AuthState::Kind::loggedIn) == int(AuthNotifier::Status::LoggedIn) &&
              int(AuthState::Kind::loggedOut) == int(AuthNotifier::Status::LoggedOut) &&
              int(AuthState::Kind::error) == int(AuthNotifier::Status::Error));

AuthNotifier::AuthNotifier(CacheManager &cache, TranslationsProvider &translations, AuthService &session,
                           QObject *parent)
    : QObject(parent), m_cache(cache), m_translations(translations), m_session(session),
      m_signIn(&m_translations.translations()), m_signUpSignIn(&m_translations.translations()) {
    // A logout from anywhere (settings, tray, this holder) is this holder's too.
    connect(&session, &AuthService::loggedOut, this, [this] { publish(AuthState::loggedOut()); });
    // The submitting property follows this tracker alone; a sign-in from the sign-up form does not
    // change it.
    connect(&m_signIn, &MutationTracker::stateChanged, this, &AuthNotifier::submittingChanged);
    connect(&m_signIn, &MutationTracker::failed, this, &AuthNotifier::failed);
    connect(&m_signUpSignIn, &MutationTracker::failed, this, &AuthNotifier::signUpSignInFailed);
}

void AuthNotifier::publish(AuthState state) {
    m_state = std::move(state);
    // Cleared first so that a state without a failure keeps no text from an earlier one. State and
    // text are both set before the signal, because views read the two together when it arrives.
    m_errorMessage.clear();
    if (m_state.failure()) {
        const ErrorPresenter presenter(m_translations.translations());
        m_errorMessage = presenter.errorToPair(*m_state.failure()).message.value_or(QString());
    }
    Q_EMIT published();
}

QCoro::Task<AuthState> AuthNotifier::publishOutcome(std::function<QCoro::Task<AuthState>()> start) {
    const QPointer<AuthNotifier> self(this);
    publish(AuthState::loading());
    // Loading is published before the action starts, so the order of states holds even when the
    // action finishes without suspending. The callers' lambdas only return the service's task and
    // are not coroutines themselves, so their captures are needed just for this call.
    QCoro::Task<AuthState> running = start();
    AuthState outcome = co_await std::move(running);
    // A holder destroyed during the wait publishes nothing, yet whoever awaits this task still
    // gets the outcome.
    if (self)
        self->publish(outcome);
    co_return outcome;
}

QCoro::Task<AuthState> AuthNotifier::login(QString email, QString password) {
    return publishOutcome([=, this] { return m_session.login(email, password); });
}

void AuthNotifier::init() { m_session.prefetch(); }

QCoro::Task<AuthState> AuthNotifier::enter(QString email, QString password) {
    return publishOutcome([=, this] { return m_session.enter(email, password); });
}

QCoro::Task<AuthState> AuthNotifier::fetch() {
    return publishOutcome([this] { return m_session.fetch(); });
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
    // Taken before the wait because the holder may be gone after it; the credentials are then
    // still saved or forgotten. The e-mail and password are passed on as copies since both are
    // needed again below.
    CacheManager &cache = m_cache;
    QCoro::Task<AuthState> entering = enter(email, password);
    const AuthState outcome = co_await std::move(entering);
    cache.saveCacheCredentials(email, password, remember);
    co_return actionResult(outcome);
}

void AuthNotifier::signIn(const QString &email, const QString &password) {
    m_signUpSignIn.run([=, this] { return enterAfterSignUp(email, password); });
}

QCoro::Task<Result<void, UserFailure>> AuthNotifier::enterAfterSignUp(QString email, QString password) {
    QCoro::Task<AuthState> entering = enter(std::move(email), std::move(password));
    const AuthState outcome = co_await std::move(entering);
    co_return actionResult(outcome);
}

void AuthNotifier::loadRememberedCredentials() {
    runDetached(readRemembered(), QStringLiteral("reading the remembered sign-in"));
}

QCoro::Task<void> AuthNotifier::readRemembered() {
    const QPointer<AuthNotifier> self(this);
    CacheManager &cache = m_cache;
    QCoro::Task<QMap<QString, QString>> reading = cache.loadCacheCredentials();
    const QMap<QString, QString> remembered = co_await std::move(reading);
    // The cache answers with an empty map unless both entries are present and not empty, so the
    // form never receives an e-mail without its password.
    if (!self || remembered.isEmpty())
        co_return;
    Q_EMIT self->rememberedCredentials(remembered.value(storeKeyText(StoreKey::email)),
                                       remembered.value(storeKeyText(StoreKey::password)));
}

void registerAuthHolder(AppContainer &container) {
    // The services are looked up when the container calls this factory, not at registration.
    container.registerHolder<AuthNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new AuthNotifier(c.get<CacheManager>(), c.get<TranslationsProvider>(), c.get<AuthService>());
        },
        std::chrono::milliseconds(0));
}

#include "moc_auth_notifier.cpp"
