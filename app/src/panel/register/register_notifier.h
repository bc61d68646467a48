#pragma once

#include "panel/user/user_failure.h"

#include "core/async/async_mutation.h"
#include "core/localization/translations.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppContainer;
class UserRepository;

// Where the sign-up form's operations stand.
class RegisterState {
public:
    enum class Kind { loading, save, endEmail, error };

    static RegisterState loading() { return RegisterState(Kind::loading); }
    static RegisterState save() { return RegisterState(Kind::save); }
    static RegisterState endEmail() { return RegisterState(Kind::endEmail); }
    static RegisterState error(UserFailure failure) { return RegisterState(Kind::error, std::move(failure)); }

    Kind kind() const { return m_kind; }
    const std::optional<UserFailure> &failure() const { return m_failure; }
    // "RegisterState.save()", ..., "RegisterState.error(error: <the failure's text form>)"
    QString toString() const;
    bool operator==(const RegisterState &) const = default;

private:
    explicit RegisterState(Kind kind, std::optional<UserFailure> failure = std::nullopt)
        : m_kind(kind), m_failure(std::move(failure)) {}

    Kind m_kind;
    std::optional<UserFailure> m_failure;
};

// The sign-up form's holder: it creates the account and asks for e-mail codes, each action on
// its own tracker (a press while the same action runs does nothing; asking for a code and
// signing up do not drop each other's outcome). Every state it reaches is published, also
// one equal to the last; views compare `state` with the enumeration and read a failure's
// message as the error presenter gives it.
class RegisterNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"register\"")
    Q_PROPERTY(Kind state READ kind NOTIFY published)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY published)
    // The build's invitation code: when set, the form shows no invitation field and sends it.
    Q_PROPERTY(QString presetInviteCode READ presetInviteCode CONSTANT)
public:
    static constexpr const char *kHolder = "register";

    enum class Kind { Loading, Save, EndEmail, Error };
    Q_ENUM(Kind)

    RegisterNotifier(UserRepository &users, const Translations &t, QString presetInviteCode = {},
                     QObject *parent = nullptr);

    const RegisterState &state() const { return m_state; }
    Kind kind() const;
    QString errorMessage() const { return m_errorMessage; }
    QString presetInviteCode() const { return m_presetInviteCode; }

    // The address the form's operations use: the typed text, joined to the suffix by "@"
    // when suffixes are in force, without the invisible characters a paste may carry.
    Q_INVOKABLE static QString composeEmail(const QString &text, const QString &suffix, bool withSuffix);

    // Loading, then saved or the error (a password under 8 characters or an invalid address
    // is refused here).
    Q_INVOKABLE void signUp(const QString &email, const QString &password, const QString &emailCode,
                            const QString &inviteCode);
    // Loading, then the code sent or the error.
    Q_INVOKABLE void sendCode(const QString &email);

Q_SIGNALS:
    void published();

private:
    static QCoro::Task<Result<void, UserFailure>> add(QPointer<RegisterNotifier> self, UserRepository &users,
                                                      QString email, QString password, QString emailCode,
                                                      QString inviteCode);
    static QCoro::Task<Result<void, UserFailure>> send(QPointer<RegisterNotifier> self, UserRepository &users,
                                                       QString email);
    void publish(RegisterState state);

    UserRepository &m_users;
    const Translations &m_translations;
    const QString m_presetInviteCode;
    RegisterState m_state = RegisterState::loading();
    QString m_errorMessage;
    MutationTracker m_signingUp;
    MutationTracker m_sendingCode;
};

// Registers "register", gone with its last lease.
void registerRegisterHolder(AppContainer &container);
