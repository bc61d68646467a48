/*
 * Tells the container how to build the two account holders. Each factory looks up its repositories
 * and texts when a holder is made, not while registering.
 */
#include "panel/account/account_holders.h"

#include "panel/account/account_info_notifier.h"
#include "panel/account/update_password_notifier.h"
#include "panel/account/account_repository.h"
#include "panel/cache/cache_manager.h"
#include "panel/user/user_repository.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <QPointer>

void registerAccountHolders(AppContainer &container) {
    // The zero delay drops the holder with its last lease, so a later lease builds a new one,
    // whose constructor loads the account again.
    container.registerHolder<AccountInfoNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new AccountInfoNotifier(c.get<CacheManager>(), c.get<AccountRepository>(),
                                           c.get<TranslationsProvider>().translations());
        },
        std::chrono::milliseconds(0));
    container.registerHolder<UpdatePasswordNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new UpdatePasswordNotifier(c.get<UserRepository>(), c.get<TranslationsProvider>().translations());
        },
        std::chrono::milliseconds(0));
}
