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
