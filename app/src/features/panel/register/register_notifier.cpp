/*
 * Runs the sign-up form: add creates the account, send asks for an e-mail code, and both report
 * through the one shared m_state. A run publishes loading, checks the input locally, calls the
 * UserRepository if the checks pass, then publishes the outcome and also returns it. signUp and
 * sendCode start the same coroutines detached, for callers that follow the published state. As the
 * state is shared, the run that publishes last decides what the form shows.
 */
#include "features/panel/register/register_notifier.h"

#include "features/panel/user/user_repository.h"
#include "features/panel/utils/panel_validator.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/env/app_config.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"

#include <QPointer>

namespace {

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

QString RegisterState::toString() const {
    if (m_kind == Kind::error)
        return QStringLiteral("RegisterState.error(error: %1)").arg(m_failure ? m_failure->toString() : QStringLiteral("null"));
    return QStringLiteral("RegisterState.%1()").arg(QLatin1String(registerKindName(m_kind)));
}

RegisterNotifier::RegisterNotifier(UserRepository &users, const Translations &t, QString presetInviteCode,
                                   QObject *parent)
    : QObject(parent), m_users(users), m_translations(t), m_presetInviteCode(std::move(presetInviteCode)) {}

// Maps case by case and not by a cast, so the two enums need not agree in order or value. A new
// state kind needs a line here and in registerKindName; without one it would show as Loading.
RegisterNotifier::Kind RegisterNotifier::kind() const {
    switch (m_state.kind()) {
    case RegisterState::Kind::loading: return Kind::Loading;
    case RegisterState::Kind::save: return Kind::Save;
    case RegisterState::Kind::endEmail: return Kind::EndEmail;
    case RegisterState::Kind::error: return Kind::Error;
    }
    return Kind::Loading;
}

QString RegisterNotifier::composeEmail(const QString &text, const QString &suffix, bool withSuffix) {
    // With withSuffix, the text "ann" and the suffix "example.org" are joined around an @;
    // otherwise the text counts as the whole address. Cleaning comes after joining, so the suffix
    // is cleaned too.
    const QString address = withSuffix ? text + QLatin1Char('@') + suffix : text;
    return Validator::withoutInvisible(address);
}

void RegisterNotifier::publish(RegisterState state) {
    m_state = std::move(state);
    // Cleared on each publish so that the message of an earlier error does not outlive it. State
    // and message are both set before the signal, so listeners read a matching pair.
    m_errorMessage.clear();
    if (m_state.failure())
        m_errorMessage = ErrorPresenter(m_translations).errorToPair(*m_state.failure()).message.value_or(QString());
    Q_EMIT published();
}

QCoro::Task<RegisterState> RegisterNotifier::add(QString email, QString password, QString emailCode, QString inviteCode) {
    // The notifier may be deleted while the repository call is awaited. After the await the code
    // uses just this pointer and locals; m_translations is read before it.
    const QPointer<RegisterNotifier> self(this);
    UserRepository &users = m_users;
    publish(RegisterState::loading());
    email = Validator::withoutInvisible(email);
    std::optional<RegisterState> outcome;
    // Counts UTF-16 units of the password as typed: 7 fail, 8 pass. This check comes first, so
    // with a short password and a bad address the password message is shown.
    if (password.size() < 8)
        outcome = RegisterState::error(registerCheckFailure(m_translations, "forgot.v2bValidatorPasswordLength"));
    else if (!Validator::isValidEmail(email))
        outcome = RegisterState::error(registerCheckFailure(m_translations, "forgot.v2bValidatorEmailLength"));
    // Still empty means that both checks passed; a failed check sends nothing to the panel.
    if (!outcome) {
        QCoro::Task<Result<void, UserFailure>> running = users.addAccount(email, password, emailCode, inviteCode);
        const Result<void, UserFailure> created = co_await std::move(running);
        outcome = created ? RegisterState::save() : RegisterState::error(created.error());
    }
    // With the notifier gone nothing is published, but the awaiting caller still gets the outcome.
    if (self)
        self->publish(*outcome);
    co_return *outcome;
}

QCoro::Task<RegisterState> RegisterNotifier::send(QString email) {
    const QPointer<RegisterNotifier> self(this);
    UserRepository &users = m_users;
    publish(RegisterState::loading());
    email = Validator::withoutInvisible(email);
    std::optional<RegisterState> outcome;
    if (!Validator::isValidEmail(email))
        outcome = RegisterState::error(registerCheckFailure(m_translations, "forgot.v2bValidatorEmailLength"));
    if (!outcome) {
        QCoro::Task<Result<void, UserFailure>> running = users.sendEmail(email);
        const Result<void, UserFailure> sent = co_await std::move(running);
        // Success is endEmail and not save, so the form can tell a requested code from a created
        // account.
        outcome = sent ? RegisterState::endEmail() : RegisterState::error(sent.error());
    }
    if (self)
        self->publish(*outcome);
    co_return *outcome;
}

namespace {
// Drops the returned state for runDetached; nothing is lost, because publish has already delivered
// it.
QCoro::Task<void> awaitRegisterState(QCoro::Task<RegisterState> task) { co_await std::move(task); }
}  // namespace

void RegisterNotifier::signUp(const QString &email, const QString &password, const QString &emailCode,
                              const QString &inviteCode) {
    // add takes its texts by value, so the coroutine holds its own copies after these references
    // have ended.
    runDetached(awaitRegisterState(add(email, password, emailCode, inviteCode)), QStringLiteral("signing up"));
}

void RegisterNotifier::sendCode(const QString &email) {
    runDetached(awaitRegisterState(send(email)), QStringLiteral("asking for an e-mail code"));
}

void registerRegisterHolder(AppContainer &container) {
    container.registerHolder(
        QStringLiteral("registerNotifier"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            // The invite code is read each time a holder is made, not once at registration.
            return new RegisterNotifier(c.get<UserRepository>(), c.get<TranslationsProvider>().translations(),
                                        AppConfig::inviteCode());
        },
        std::chrono::milliseconds(0));
}

#include "moc_register_notifier.cpp"
