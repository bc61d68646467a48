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
