/*
 * Runs the two actions of the password-reset form, sending a code and setting the password, and
 * publishes one shared state for both. Each action goes through its own tracker into a static
 * coroutine, which publishes loading, awaits the user repository, logs a failure and publishes the
 * outcome. The coroutines hold the notifier weakly, so the form may close while a call runs.
 * Because the state is shared, the latest step of either action is what the form shows.
 */
#include "panel/forgot/forgot_notifier.h"

#include "panel/user/user_repository.h"
#include "panel/utils/panel_validator.h"

#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"


namespace {

const char *forgotKindName(ForgotState::Kind kind) {
    switch (kind) {
    case ForgotState::Kind::loading: return "loading";
    case ForgotState::Kind::send: return "send";
    case ForgotState::Kind::forgot: return "forgot";
    case ForgotState::Kind::error: return "error";
    }
    // Reached only by a value outside the enumeration, since each named kind returns above.
    return "";
}

}  // namespace

QString ForgotState::toString() const {
    // The error form reads "null" when the state carries no failure.
    if (m_kind == Kind::error)
        return QStringLiteral("ForgotState.error(error: %1)").arg(m_failure ? m_failure->toString() : QStringLiteral("null"));
    return QStringLiteral("ForgotState.%1()").arg(QLatin1String(forgotKindName(m_kind)));
}

ForgotSendEmailNotifier::ForgotSendEmailNotifier(UserRepository &users, const Translations &t, QObject *parent)
    : QObject(parent), m_users(users), m_translations(t), m_changing(&t, {}, {}, this), m_sendingCode(&t, {}, {}, this) {}

ForgotSendEmailNotifier::Kind ForgotSendEmailNotifier::kind() const {
    // Translates the state's own kind into the enumeration registered for QML; a kind added to one
    // needs a case here.
    switch (m_state.kind()) {
    case ForgotState::Kind::loading: return Kind::Loading;
    case ForgotState::Kind::send: return Kind::Send;
    case ForgotState::Kind::forgot: return Kind::Forgot;
    case ForgotState::Kind::error: return Kind::Error;
    }
    return Kind::Loading;
}

void ForgotSendEmailNotifier::publish(ForgotState state) {
    m_state = std::move(state);
    // The old text is cleared first, so a loading or successful state never shows the previous
    // error. The signal comes last because both properties are read on it.
    m_errorMessage.clear();
    if (m_state.failure())
        m_errorMessage = ErrorPresenter(m_translations).errorToPair(*m_state.failure()).message.value_or(QString());
    Q_EMIT published();
}

// Static, with its texts taken by value: the coroutine can outlive both the caller's arguments and
// the notifier. The repository is held by reference and must outlive the call.
QCoro::Task<Result<void, UserFailure>> ForgotSendEmailNotifier::forgot(QPointer<ForgotSendEmailNotifier> self,
                                                                       UserRepository &users, QString email,
                                                                       QString password, QString emailCode) {
    // No check of `self` is needed yet: the caller passes `this`, and nothing has been awaited.
    self->publish(ForgotState::loading());
    // Only the address is stripped of invisible characters; the password and the code go on as
    // typed.
    QCoro::Task<Result<void, UserFailure>> running = users.passportAuthForget(Validator::withoutInvisible(email), password, emailCode);
    Result<void, UserFailure> reset = co_await std::move(running);
    // Logged before `self` is checked, so a failure is recorded even when the form has closed.
    if (!reset)
        log().error(QStringLiteral("update forgot password error ") + reset.error().toString(), reset.error().toString());
    if (self)
        self->publish(reset ? ForgotState::forgot() : ForgotState::error(reset.error()));
    co_return reset;
}

QCoro::Task<Result<void, UserFailure>> ForgotSendEmailNotifier::send(QPointer<ForgotSendEmailNotifier> self,
                                                                     UserRepository &users, QString email) {
    self->publish(ForgotState::loading());
    QCoro::Task<Result<void, UserFailure>> running = users.sendEmail(Validator::withoutInvisible(email));
    Result<void, UserFailure> sent = co_await std::move(running);
    if (!sent)
        log().error(QStringLiteral("error send email ") + sent.error().toString(), sent.error().toString());
    // The notifier may have been destroyed during the await; the result is still returned to
    // whoever holds the task.
    if (self)
        self->publish(sent ? ForgotState::send() : ForgotState::error(sent.error()));
    co_return sent;
}

void ForgotSendEmailNotifier::changePassword(const QString &email, const QString &password, const QString &emailCode) {
    m_changing.run([=, this] { return forgot(this, m_users, email, password, emailCode); });
}

void ForgotSendEmailNotifier::sendCode(const QString &email) {
    m_sendingCode.run([=, this] { return send(this, m_users, email); });
}

void registerForgotHolder(AppContainer &container) {
    container.registerHolder<ForgotSendEmailNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new ForgotSendEmailNotifier(c.get<UserRepository>(), c.get<TranslationsProvider>().translations());
        },
        std::chrono::milliseconds(0));
}

#include "moc_forgot_notifier.cpp"
