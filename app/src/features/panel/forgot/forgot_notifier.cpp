/*
 * Runs the two requests of a password reset: asking for an e-mail code, and setting the new
 * password with it. Each publishes loading, awaits UserRepository, then publishes and returns its
 * own success state or an error. changePassword and sendCode start them detached and drop the
 * returned state, so their callers learn the result from published. The last publish is guarded by
 * a QPointer, because the notifier may be gone when the answer arrives.
 */
#include "features/panel/forgot/forgot_notifier.h"

#include "features/panel/user/user_repository.h"
#include "features/panel/utils/panel_validator.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"

#include <QPointer>

namespace {

const char *forgotKindName(ForgotState::Kind kind) {
    switch (kind) {
    case ForgotState::Kind::loading: return "loading";
    case ForgotState::Kind::send: return "send";
    case ForgotState::Kind::forgot: return "forgot";
    case ForgotState::Kind::error: return "error";
    }
    return "";
}

// Drops the state to get a task without a value; forgot and send publish it themselves.
QCoro::Task<void> awaitForgotState(QCoro::Task<ForgotState> task) { co_await std::move(task); }

}  // namespace

QString ForgotState::toString() const {
    if (m_kind == Kind::error)
        return QStringLiteral("ForgotState.error(error: %1)").arg(m_failure ? m_failure->toString() : QStringLiteral("null"));
    return QStringLiteral("ForgotState.%1()").arg(QLatin1String(forgotKindName(m_kind)));
}

ForgotSendEmailNotifier::ForgotSendEmailNotifier(UserRepository &users, const Translations &t, QObject *parent)
    : QObject(parent), m_users(users), m_translations(t) {}

// The states are matched by name, so the two enums may number them differently. A state added to
// ForgotState needs a case here, or it is reported as Loading.
ForgotSendEmailNotifier::Kind ForgotSendEmailNotifier::kind() const {
    switch (m_state.kind()) {
    case ForgotState::Kind::loading: return Kind::Loading;
    case ForgotState::Kind::send: return Kind::Send;
    case ForgotState::Kind::forgot: return Kind::Forgot;
    case ForgotState::Kind::error: return Kind::Error;
    }
    return Kind::Loading;
}

// The old message is cleared before the new state is looked at, so going from error to loading
// leaves no text behind. Both fields are set before the signal, which lets a listener read them
// together.
void ForgotSendEmailNotifier::publish(ForgotState state) {
    m_state = std::move(state);
    m_errorMessage.clear();
    if (m_state.failure())
        m_errorMessage = ErrorPresenter(m_translations).errorToPair(*m_state.failure()).message.value_or(QString());
    Q_EMIT published();
}

QCoro::Task<ForgotState> ForgotSendEmailNotifier::forgot(QString email, QString password, QString emailCode) {
    const QPointer<ForgotSendEmailNotifier> self(this);
    UserRepository &users = m_users;
    publish(ForgotState::loading());
    // Invisible characters are removed from the address only; the password and the code are passed
    // on as they were typed.
    QCoro::Task<Result<void, UserFailure>> running = users.passportAuthForget(Validator::withoutInvisible(email), password, emailCode);
    const Result<void, UserFailure> reset = co_await std::move(running);
    // Success is assumed and replaced only when the Result holds a failure, so a single publish
    // serves both ends.
    ForgotState outcome = ForgotState::forgot();
    if (!reset) {
        log().error(QStringLiteral("update forgot password error ") + reset.error().toString(), reset.error().toString());
        outcome = ForgotState::error(reset.error());
    }
    if (self)
        self->publish(outcome);
    co_return outcome;
}

QCoro::Task<ForgotState> ForgotSendEmailNotifier::send(QString email) {
    const QPointer<ForgotSendEmailNotifier> self(this);
    UserRepository &users = m_users;
    publish(ForgotState::loading());
    // The address is cleaned the same way as in forgot, so the code is asked for and used under
    // the same address.
    QCoro::Task<Result<void, UserFailure>> running = users.sendEmail(Validator::withoutInvisible(email));
    const Result<void, UserFailure> sent = co_await std::move(running);
    ForgotState outcome = ForgotState::send();
    if (!sent) {
        log().error(QStringLiteral("error send email ") + sent.error().toString(), sent.error().toString());
        outcome = ForgotState::error(sent.error());
    }
    // With the notifier gone only the publish is left out; the caller still gets the outcome.
    if (self)
        self->publish(outcome);
    co_return outcome;
}

// forgot takes its strings by value, so the running request keeps its own copies when these
// references are no longer valid.
void ForgotSendEmailNotifier::changePassword(const QString &email, const QString &password, const QString &emailCode) {
    runDetached(awaitForgotState(forgot(email, password, emailCode)), QStringLiteral("resetting the password"));
}

void ForgotSendEmailNotifier::sendCode(const QString &email) {
    runDetached(awaitForgotState(send(email)), QStringLiteral("asking for an e-mail code"));
}

void registerForgotHolder(AppContainer &container) {
    container.registerHolder(
        QStringLiteral("forgotSendEmailNotifier"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new ForgotSendEmailNotifier(c.get<UserRepository>(), c.get<TranslationsProvider>().translations());
        },
        std::chrono::milliseconds(0));
}

#include "moc_forgot_notifier.cpp"
