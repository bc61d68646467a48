#pragma once

#include "panel/account/account_entity.h"
#include "panel/account/account_failure.h"
#include "panel/user/user_failure.h"

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "core/logger/logger.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AccountRepository;
class AppContainer;
class CacheManager;
class UserRepository;

// The signed-in user's account for the account card: the cached record when there is one
// (the panel is not asked), else one fetch that is not stored. Any failure of that fetch
// becomes "Failed to get account information".
class AccountInfoNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"accountInfo\"")
    VARCEL_PRES_LOGGER(AccountInfoNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
public:
    static constexpr const char *kHolder = "accountInfo";

    AccountInfoNotifier(CacheManager &cache, AccountRepository &repository, const Translations &t,
                        QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const std::optional<AccountEntity> &value() const { return m_value.value(); }
    QString email() const;

Q_SIGNALS:
    void changed();

private:
    AsyncValue<std::optional<AccountEntity>> m_value;
};

// The password change: data holding nothing before any change, then loading, then data
// holding the completion marker (`done`) or the error, for each update(). One change at a
// time: an update() while one runs does nothing; a failure also leaves as `failed`.
class UpdatePasswordNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"updatePassword\"")
    VARCEL_PRES_LOGGER(UpdatePasswordNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool done READ done NOTIFY changed)
public:
    static constexpr const char *kHolder = "updatePassword";

    UpdatePasswordNotifier(UserRepository &users, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    bool done() const { return m_value.state().hasData() && m_value.value(); }
    const std::optional<ErrorObject> &error() const { return m_value.error(); }

    // The new password first, the current one second.
    Q_INVOKABLE void update(const QString &newPassword, const QString &currentPassword);

Q_SIGNALS:
    void changed();
    void failed(const QString &errorType, const QString &errorMessage);

private:
    QCoro::Task<Result<void, UserFailure>> change(QString newPassword, QString currentPassword);

    UserRepository &m_users;
    AsyncValue<bool> m_value;
    MutationTracker m_change;
};

// Registers "accountInfo" and "updatePassword", both gone with their last lease.
void registerAccountHolders(AppContainer &container);
