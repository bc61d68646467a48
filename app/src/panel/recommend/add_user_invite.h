#pragma once

#include "panel/recommend/commission_list_model.h"

#include "panel/account/account_failure.h"
#include "panel/recommend/invite_entity.h"
#include "panel/recommend/invite_state.h"
#include "panel/user/user_config_entity.h"

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "core/model/record_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppContainer;
class CacheManager;
class RecommendRepository;

// The invitation actions: one at a time (a press while one runs does nothing), their outcome
// in `state` (published as each action starts and ends) and, for views, in `action`; and the
// commission records.
class AddUserInvite : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"addUserInvite\"")
    VARCEL_APP_LOGGER(AddUserInvite)
    Q_PROPERTY(MutationTracker *action READ action CONSTANT)
    Q_PROPERTY(CommissionListModel *details READ details CONSTANT)
public:
    static constexpr const char *kHolder = "addUserInvite";

    AddUserInvite(RecommendRepository &repository, const Translations &t, QObject *parent = nullptr);

    MutationTracker *action() { return &m_action; }
    CommissionListModel *details() { return &m_details; }
    // Loading until the first action ends; then the last action's outcome.
    const InviteState &state() const { return m_state; }

    Q_INVOKABLE void add();
    void transfer(qint64 amountFen);
    // Whether the typed amount can be sent: ASCII digits with at most one point, within range.
    Q_INVOKABLE bool acceptsAmount(const QString &text) const;
    // Transfers the typed amount (yuan) as fen; does nothing for one it does not accept.
    Q_INVOKABLE void transferAmount(const QString &text);
    Q_INVOKABLE void withdraw(const QString &method, const QString &account);
    // One page of commission records (6 asked for); the state of the actions stays.
    QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>> getInviteDetail(int page);

Q_SIGNALS:
    void published();

private:
    void start(QCoro::Task<Result<bool, AccountFailure>> action);
    static QCoro::Task<Result<void, AccountFailure>> track(QPointer<AddUserInvite> self,
                                                           QCoro::Task<Result<bool, AccountFailure>> action);
    void publish(InviteState state);

    RecommendRepository &m_repository;
    InviteState m_state = InviteState::loading();
    MutationTracker m_action;
    CommissionListModel m_details;
};
