/*
 * Runs a password change as one tracked action and keeps its progress in a value that views can
 * watch. update() hands change() to the tracker; change() sets loading, awaits the repository
 * through changePassword(), then stores true or the error. It also returns the outcome, from which
 * the tracker raises failed().
 */
#include "panel/account/update_password_notifier.h"

#include "panel/account/account_repository.h"
#include "panel/cache/cache_manager.h"
#include "panel/user/user_repository.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <QPointer>

namespace {

QCoro::Task<Result<bool, UserFailure>> changePassword(UserRepository &users, QString newPassword,
                                                      QString currentPassword, const Logger &log) {
    // The repository takes the current password first, the reverse of this file's order. Both are
    // strings, so a swap would still compile.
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

UpdatePasswordNotifier::UpdatePasswordNotifier(UserRepository &users, const Translations &t, QObject *parent)
    : QObject(parent), m_users(users), m_value(t, [this] { Q_EMIT changed(); }, false), m_change(&t) {
    // done() needs data that is also true, so this false reads as not done until a change
    // succeeds.
    m_value.setData(false);
    connect(&m_change, &MutationTracker::failed, this, &UpdatePasswordNotifier::failed);
}

void UpdatePasswordNotifier::update(const QString &newPassword, const QString &currentPassword) {
    m_change.run([=, this] { return change(newPassword, currentPassword); });
}

QCoro::Task<Result<void, UserFailure>> UpdatePasswordNotifier::change(QString newPassword, QString currentPassword) {
    // The holder may be destroyed while the panel answers, so the value is written only through
    // this pointer; the outcome is returned either way.
    QPointer<UpdatePasswordNotifier> self(this);
    m_value.setLoading();
    QCoro::Task<Result<bool, UserFailure>> changing = changePassword(m_users, newPassword, currentPassword, log());
    const Result<bool, UserFailure> changed = co_await std::move(changing);
    if (!changed) {
        if (self)
            self->m_value.setError(ErrorObject(changed.error()));
        co_return failure(changed.error());
    }
    if (self)
        self->m_value.setData(*changed);
    co_return Result<void, UserFailure>();
}

#include "moc_update_password_notifier.cpp"
