/*
 * Loads the account once per holder, starting in the constructor: the cache is asked first and the
 * repository only when it holds nothing. The outcome lands in m_value, whose changes are passed on
 * as changed() for the properties to be read again.
 */
#include "panel/account/account_info_notifier.h"

#include "panel/account/account_repository.h"
#include "panel/cache/cache_manager.h"
#include "panel/user/user_repository.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <QPointer>

namespace {

using AccountOutcome = QCoro::Task<Result<std::optional<AccountEntity>, AccountFailure>>;

AccountOutcome buildAccount(CacheManager &cache, AccountRepository &repository, const Logger &log) {
    QCoro::Task<std::optional<AccountEntity>> reading = cache.getUserData();
    const std::optional<AccountEntity> cached = co_await std::move(reading);
    if (cached)
        co_return cached;
    QCoro::Task<Result<AccountEntity, AccountFailure>> fetching = repository.getAccountInfo();
    const Result<AccountEntity, AccountFailure> fetched = co_await std::move(fetching);
    if (!fetched) {
        // The full failure is logged here because the caller gets only the fixed text below.
        log.error(QStringLiteral("error getting persisted AccountEntity ") + fetched.error().toString(),
                  ErrorObject(fetched.error()));
        co_return failure(AccountFailure(AccountExceptionError(QStringLiteral("Failed to get account information"))));
    }
    // Success always carries a record, so an empty optional never stands for a successful load.
    co_return std::optional<AccountEntity>(*fetched);
}

}  // namespace

AccountInfoNotifier::AccountInfoNotifier(CacheManager &cache, AccountRepository &repository, const Translations &t,
                                         QObject *parent)
    : QObject(parent), m_value(t, [this] { Q_EMIT changed(); }, std::nullopt) {
    m_value.load(buildAccount(cache, repository, log()));
}

// Gives an empty string both while no record is held and when the record has no e-mail.
QString AccountInfoNotifier::email() const {
    const auto &account = m_value.value();
    return account ? account->email.value_or(QString()) : QString();
}

#include "moc_account_info_notifier.cpp"
