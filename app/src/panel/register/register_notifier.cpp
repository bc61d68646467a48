/*
 * Runs sign-up and the sending of an email code, and reports both through one RegisterState.
 * signUp and sendCode each start a coroutine in a tracker of their own; it publishes loading,
 * checks the input locally, calls the user repository only if the checks pass, and publishes the
 * outcome. Both write the same state and error message, so these show whichever step published
 * last. The QPointer passed along lets a request finish after the holder is gone.
 */
#include "panel/register/register_notifier.h"

#include "panel/user/user_repository.h"
#include "panel/utils/panel_validator.h"

#include "core/container/app_container.h"
#include "core/env/app_config.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"


namespace {

// The switch has no default, so compilers can warn when a kind is added; the empty text after it
// covers a value outside the enum.
const char *registerKindName(RegisterState::Kind kind) {
    switch (kind) {
    case RegisterState::Kind::loading: return "loading";
    case RegisterState::Kind::save: return "save";
    case RegisterState::Kind::endEmail: return "endEmail";
    case RegisterState::Kind::error: return "error";
    }
    return "";
}

// The message case of a check made here, in the language of the moment.
UserFailure registerCheckFailure(const Translations &t, const char *key) {
    return UserFailure(UserExceptionError(t.text(key)));
}

}  // namespace

// Gives for example "RegisterState.save()"; the error case adds the failure's own text, or "null"
// when none is stored.
QString RegisterState::toString() const {
    if (m_kind == Kind::error)
        return QStringLiteral("RegisterState.error(error: %1)").arg(m_failure ? m_failure->toString() : QStringLiteral("null"));
    return QStringLiteral("RegisterState.%1()").arg(QLatin1String(registerKindName(m_kind)));
}

RegisterNotifier::RegisterNotifier(UserRepository &users, const Translations &t, QString presetInviteCode,
                                   QObject *parent)
    : QObject(parent),
      m_users(users),
      m_translations(t),
      m_presetInviteCode(std::move(presetInviteCode)),
      m_signingUp(&t, {}, {}, this),
      m_sendingCode(&t, {}, {}, this) {}

RegisterNotifier::Kind RegisterNotifier::kind() const {
    switch (m_state.kind()) {
    case RegisterState::Kind::loading: return Kind::Loading;
    case RegisterState::Kind::save: return Kind::Save;
    case RegisterState::Kind::endEmail: return Kind::EndEmail;
    case RegisterState::Kind::error: return Kind::Error;
    }
    return Kind::Loading;
}

// Text "a" with suffix "b" gives "a@b"; without the suffix the typed text is the whole address.
// Invisible characters are removed after joining, so those in the suffix go too.
QString RegisterNotifier::composeEmail(const QString &text, const QString &suffix, bool withSuffix) {
    const QString address = withSuffix ? text + QLatin1Char('@') + suffix : text;
    return Validator::withoutInvisible(address);
}

void RegisterNotifier::publish(RegisterState state) {
    m_state = std::move(state);
    // Cleared first so that a state without a failure does not keep the previous message. State
    // and message are both final before the signal goes out.
    m_errorMessage.clear();
    if (m_state.failure())
        m_errorMessage = ErrorPresenter(m_translations).errorToPair(*m_state.failure()).message.value_or(QString());
    Q_EMIT published();
}

// The strings are taken by value because the coroutine outlives the caller's arguments once it
// waits. The holder must be alive when it starts; the repository must last until it ends.
QCoro::Task<Result<void, UserFailure>> RegisterNotifier::add(QPointer<RegisterNotifier> self, UserRepository &users,
                                                              QString email, QString password, QString emailCode,
                                                              QString inviteCode) {
    self->publish(RegisterState::loading());
    email = Validator::withoutInvisible(email);
    Result<void, UserFailure> created;
    // The password is tested first, so when both are wrong only its message appears. A failed
    // check sends nothing but still reaches the publish below.
    if (!Validator::isValidPassword(password))
        created = failure(registerCheckFailure(self->m_translations, "forgot.v2bValidatorPasswordLength"));
    else if (!Validator::isValidEmail(email))
        created = failure(registerCheckFailure(self->m_translations, "forgot.v2bValidatorEmailLength"));
    else {
        QCoro::Task<Result<void, UserFailure>> running = users.addAccount(email, password, emailCode, inviteCode);
        created = co_await std::move(running);
    }
    // The holder can disappear only during the wait above, hence the test here and not earlier.
    if (self)
        self->publish(created ? RegisterState::save() : RegisterState::error(created.error()));
    co_return created;
}

QCoro::Task<Result<void, UserFailure>> RegisterNotifier::send(QPointer<RegisterNotifier> self, UserRepository &users,
                                                               QString email) {
    self->publish(RegisterState::loading());
    // Cleaned before the check, so the address that is validated is exactly the one sent.
    email = Validator::withoutInvisible(email);
    Result<void, UserFailure> sent;
    if (!Validator::isValidEmail(email)) {
        sent = failure(registerCheckFailure(self->m_translations, "forgot.v2bValidatorEmailLength"));
    } else {
        QCoro::Task<Result<void, UserFailure>> running = users.sendEmail(email);
        sent = co_await std::move(running);
    }
    if (self)
        self->publish(sent ? RegisterState::endEmail() : RegisterState::error(sent.error()));
    co_return sent;
}

void RegisterNotifier::signUp(const QString &email, const QString &password, const QString &emailCode,
                              const QString &inviteCode) {
    // The lambda copies the strings, since the references may be gone when the tracker runs it.
    m_signingUp.run([=, this] { return add(this, m_users, email, password, emailCode, inviteCode); });
}

void RegisterNotifier::sendCode(const QString &email) {
    m_sendingCode.run([=, this] { return send(this, m_users, email); });
}

void registerRegisterHolder(AppContainer &container) {
    container.registerHolder<RegisterNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // The invite code from the app's configuration is read when the holder is made and
            // stays the same for its lifetime.
            return new RegisterNotifier(c.get<UserRepository>(), c.get<TranslationsProvider>().translations(),
                                        AppConfig::inviteCode());
        },
        std::chrono::milliseconds(0));
}

#include "moc_register_notifier.cpp"
