#pragma once

#include "panel/user/gust_config_entity.h"
#include "panel/user/user_failure.h"

#include "core/async/async_state.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppContainer;
class UserRepository;

// The panel's guest configuration, fetched anew for each form that leases it: whether the
// sign-up needs an e-mail code and which e-mail suffixes are allowed.
class GustConfigNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"gustConfig\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    // The allowed suffixes; empty while loading, on error and when the panel allows any.
    Q_PROPERTY(QStringList whitelist READ whitelist NOTIFY changed)
    // Whether the sign-up form shows the code row.
    Q_PROPERTY(bool emailVerify READ emailVerify NOTIFY changed)
public:
    static constexpr const char *kHolder = "gustConfig";

    GustConfigNotifier(UserRepository &users, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const GustConfigEntity &value() const { return m_value.value(); }
    QStringList whitelist() const;
    bool emailVerify() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<Result<GustConfigEntity, UserFailure>> fetch();

    UserRepository &m_users;
    AsyncValue<GustConfigEntity> m_value;
};

// Registers "gustConfig", gone with its last lease.
void registerGustConfigHolder(AppContainer &container);
