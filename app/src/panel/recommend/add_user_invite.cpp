/*
 * Runs the invitation actions and publishes how they went. Each action starts only when the
 * tracker is idle: start publishes loading, then gives the tracker the future of track, which
 * awaits the repository's reply, publishes success or error, and passes the outcome on to the
 * tracker. Commission pages take a separate path: the details model calls getInviteDetail, which
 * leaves the action state alone.
 */
#include "panel/recommend/add_user_invite.h"

#include "panel/cache/cache_manager.h"
#include "panel/recommend/invite_format.h"
#include "panel/recommend/recommend_repository.h"
#include "panel/utils/panel_format.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>


AddUserInvite::AddUserInvite(RecommendRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent),
      m_repository(repository),
      m_action(&t, {}, {}, this),
      m_details([this](int page) { return getInviteDetail(page); }, invite_format::dateLocale(t), this) {}

void AddUserInvite::start(QCoro::Task<Result<bool, AccountFailure>> action) {
    publish(InviteState::loading());
    m_action.setFuture(track(this, std::move(action)));
}

// A bool answered (false included) is done.
QCoro::Task<Result<void, AccountFailure>> AddUserInvite::track(QPointer<AddUserInvite> self,
                                                               QCoro::Task<Result<bool, AccountFailure>> action) {
    // The object may be destroyed during this wait, so track is static and reaches it only through
    // the guarded pointer; the tracker still gets its result.
    const Result<bool, AccountFailure> outcome = co_await std::move(action);
    if (self)
        self->publish(outcome ? InviteState::success() : InviteState::error(outcome.error()));
    if (!outcome)
        co_return failure(outcome.error());
    co_return Result<void, AccountFailure>();
}

void AddUserInvite::publish(InviteState state) {
    m_state = std::move(state);
    Q_EMIT published();
}

// The check has to precede the repository call, because a QCoro task starts running as soon as it
// is created, not when it is awaited.
void AddUserInvite::add() {
    if (!m_action.inProgress())
        start(m_repository.saveInvite());
}

void AddUserInvite::transfer(qint64 amountFen) {
    if (!m_action.inProgress())
        start(m_repository.transfer(amountFen));
}

bool AddUserInvite::acceptsAmount(const QString &text) const { return invite_format::transferFen(text).has_value(); }

// Uses the same parser as acceptsAmount, so the two cannot disagree on a text.
void AddUserInvite::transferAmount(const QString &text) {
    if (const std::optional<qint64> fen = invite_format::transferFen(text))
        transfer(*fen);
}

void AddUserInvite::withdraw(const QString &method, const QString &account) {
    if (!m_action.inProgress())
        start(m_repository.withdraw(method, account));
}

QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>> AddUserInvite::getInviteDetail(int page) {
    log().info(QStringLiteral("getInviteDetailEntity-----》") + QString::number(page) + u' ' +
               QString::number(CommissionListModel::kPageSize));
    return m_repository.watchAll(page, CommissionListModel::kPageSize);
}

#include "moc_add_user_invite.cpp"
