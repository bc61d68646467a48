/*
 * Holds the state behind two account views: one loads the account as soon as it is built, the
 * other waits for update() and then runs a password change. Both keep their outcome in an
 * AsyncValue and announce it through changed(). The password change also runs under a
 * MutationTracker, which takes the returned result and reports failures as a signal.
 */
#include "panel/account/account_notifiers.h"

#include "panel/account/account_repository.h"
#include "panel/cache/cache_manager.h"
#include "panel/user/user_repository.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <QPointer>

namespace {

using AccountOutcome = QCoro::Task<Result<std::optional<AccountEntity>, AccountFailure>>;

// The references are used again after each co_await, so the cache, repository and logger must
// outlive the load.
AccountOutcome buildAccount(CacheManager &cache, AccountRepository &repository, const Logger &log) {
    QCoro::Task<std::optional<AccountEntity>> reading = cache.getUserData();
    const std::optional<AccountEntity> cached = co_await std::move(reading);
    if (cached)
        co_return cached;
    QCoro::Task<Result<AccountEntity, AccountFailure>> fetching = repository.getAccountInfo();
    const Result<AccountEntity, AccountFailure> fetched = co_await std::move(fetching);
    if (!fetched) {
        log.error(QStringLiteral("error getting persisted AccountEntity ") + fetched.error().toString(),
                  ErrorObject(fetched.error()));
        co_return failure(AccountFailure(AccountExceptionError(QStringLiteral("Failed to get account information"))));
    }
    // The read goes without forceCache, so the record is not stored and the next holder finds the
    // cache as it was.
    co_return std::optional<AccountEntity>(*fetched);
}

QCoro::Task<Result<bool, UserFailure>> changePassword(UserRepository &users, QString newPassword,
                                                      QString currentPassword, const Logger &log) {
    // The order turns round here: this function takes the new password first, while the repository
    // is given the current one first.
    QCoro::Task<Result<void, UserFailure>> changing = users.updatePassword(currentPassword, newPassword);
    const Result<void, UserFailure> changed = co_await std::move(changing);
    if (!changed) {
        log.warning(QStringLiteral("failed to update ") + changed.error().toString(), ErrorObject(changed.error()));
        co_return failure(changed.error());
    }
    log.info(QStringLiteral("successfully update"));
    co_return true;
}

}  // namespace

AccountInfoNotifier::AccountInfoNotifier(CacheManager &cache, AccountRepository &repository, const Translations &t,
                                         QObject *parent)
    : QObject(parent), m_value(t, [this] { Q_EMIT changed(); }, std::nullopt) {
    m_value.load(buildAccount(cache, repository, log()));
}

QString AccountInfoNotifier::email() const {
    const auto &account = m_value.value();
    return account ? account->email.value_or(QString()) : QString();
}

UpdatePasswordNotifier::UpdatePasswordNotifier(UserRepository &users, const Translations &t, QObject *parent)
    : QObject(parent), m_users(users), m_value(t, [this] { Q_EMIT changed(); }, false), m_change(&t) {
    // Sets the state to data before any change; done() still answers false, as it needs both data
    // and a true value.
    m_value.setData(false);
    connect(&m_change, &MutationTracker::failed, this, &UpdatePasswordNotifier::failed);
}

void UpdatePasswordNotifier::update(const QString &newPassword, const QString &currentPassword) {
    // Both strings are copied into the lambda and again into the coroutine's own parameters, so
    // they stay valid after update() has returned.
    m_change.run([=, this] { return change(newPassword, currentPassword); });
}

QCoro::Task<Result<void, UserFailure>> UpdatePasswordNotifier::change(QString newPassword, QString currentPassword) {
    // The holder can be destroyed while the change is awaited, for instance when its last lease
    // ends. The pointer then turns null, and the checks below keep the coroutine from touching
    // m_value.
    QPointer<UpdatePasswordNotifier> self(this);
    m_value.setLoading();
    QCoro::Task<Result<bool, UserFailure>> changing = changePassword(m_users, newPassword, currentPassword, log());
    const Result<bool, UserFailure> changed = co_await std::move(changing);
    if (!changed) {
        if (self)
            self->m_value.setError(ErrorObject(changed.error()));
        // A refusal travels two ways: m_value shows the error as state, and this result lets the
        // tracker emit failed().
        co_return failure(changed.error());
    }
    // A successful change yields true, so this is the step that turns done() true.
    if (self)
        self->m_value.setData(*changed);
    co_return Result<void, UserFailure>();
}

void registerAccountHolders(AppContainer &container) {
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

#include "moc_account_notifiers.cpp"
