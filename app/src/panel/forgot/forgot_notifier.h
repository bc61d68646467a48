#pragma once

#include "panel/user/user_failure.h"

#include "core/async/async_mutation.h"
#include "core/localization/translations.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppContainer;
class UserRepository;

// Where the password-reset form's operations stand.
class ForgotState {
public:
    enum class Kind { loading, send, forgot, error };

    static ForgotState loading() { return ForgotState(Kind::loading); }
    static ForgotState send() { return ForgotState(Kind::send); }
    static ForgotState forgot() { return ForgotState(Kind::forgot); }
    static ForgotState error(UserFailure failure) { return ForgotState(Kind::error, std::move(failure)); }

    Kind kind() const { return m_kind; }
    const std::optional<UserFailure> &failure() const { return m_failure; }
    // "ForgotState.send()", ..., "ForgotState.error(error: <the failure's text form>)"
    QString toString() const;
    bool operator==(const ForgotState &) const = default;

private:
    explicit ForgotState(Kind kind, std::optional<UserFailure> failure = std::nullopt)
        : m_kind(kind), m_failure(std::move(failure)) {}

    Kind m_kind;
    std::optional<UserFailure> m_failure;
};

// The password-reset form's holder: it asks for e-mail codes and sets the new password. The
// form checks the arguments. Every state it reaches is published; failures are also logged
// by their text form, which holds neither the password nor the address.
class ForgotSendEmailNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"forgotSendEmail\"")
    VARCEL_APP_LOGGER(ForgotSendEmailNotifier)
    Q_PROPERTY(Kind state READ kind NOTIFY published)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY published)
public:
    static constexpr const char *kHolder = "forgotSendEmail";

    enum class Kind { Loading, Send, Forgot, Error };
    Q_ENUM(Kind)

    ForgotSendEmailNotifier(UserRepository &users, const Translations &t, QObject *parent = nullptr);

    const ForgotState &state() const { return m_state; }
    Kind kind() const;
    QString errorMessage() const { return m_errorMessage; }

    // Loading, then the password set or the error; a press while it runs does nothing.
    Q_INVOKABLE void changePassword(const QString &email, const QString &password, const QString &emailCode);
    // Loading, then the code sent or the error; a press while it runs does nothing.
    Q_INVOKABLE void sendCode(const QString &email);

Q_SIGNALS:
    void published();

private:
    static QCoro::Task<Result<void, UserFailure>> forgot(QPointer<ForgotSendEmailNotifier> self, UserRepository &users,
                                                         QString email, QString password, QString emailCode);
    static QCoro::Task<Result<void, UserFailure>> send(QPointer<ForgotSendEmailNotifier> self, UserRepository &users,
                                                       QString email);
    void publish(ForgotState state);

    UserRepository &m_users;
    const Translations &m_translations;
    ForgotState m_state = ForgotState::loading();
    QString m_errorMessage;
    // One tracker per action: setting the password and asking for a code keep each other's outcome.
    MutationTracker m_changing;
    MutationTracker m_sendingCode;
};

// Registers "forgotSendEmail", gone with its last lease.
void registerForgotHolder(AppContainer &container);
