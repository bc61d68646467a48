#pragma once

// What the invitations screen watches: the overview with the user's panel settings as they
// were cached when the screen opened, the actions (new code, transfer, withdrawal) and the
// commission records page by page. Both holders go with the screen's last lease.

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

// The commission records of one page: one row per record, its roles the record's JSON keys
// and the cells' texts ("account" without bidi controls, "orderAmountText", "amountText",
// "dateText"). It shows every record the page returned and offers the next page while a page
// holds at least a full page of records. A page the panel refused shows no rows; a reply of
// the wrong shape leaves the rows and the page as they were.
class CommissionListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed out by the invitation actions holder")
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY pageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY pageChanged)
public:
    static constexpr int kPageSize = 6;
    using PageFetch = std::function<QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>>(int page)>;

    CommissionListModel(PageFetch fetch, QString dateLocale, QObject *parent = nullptr);

    // Shows page `page` (from 1) once it arrives; a later call replaces an earlier one.
    Q_INVOKABLE void fetchData(int page);
    Q_INVOKABLE void goToPage(int page) { fetchData(page); }

    int page() const { return m_page; }
    bool hasNext() const { return count() >= kPageSize; }
    bool loading() const { return m_loading; }

Q_SIGNALS:
    void pageChanged();

private:
    QCoro::Task<void> load(int page, quint64 generation);

    PageFetch m_fetch;
    QString m_dateLocale;
    int m_page = 1;
    bool m_loading = false;
    quint64 m_generation = 0;
};

// The invitation overview and the figures the screen shows of it, with the panel settings
// cached when the holder was made (not read again while it lives). Without cached settings the
// currency is empty, there is no withdrawal method and the tier rates are not shown.
class RecommendNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"recommend\"")
    VARCEL_APP_LOGGER(RecommendNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    // The user's codes: the code record's JSON keys, "createdDate" ("--" when missing) and
    // "codeText" (the code as shown, without bidi controls).
    Q_PROPERTY(RecordListModel *codes READ codes CONSTANT)
    Q_PROPERTY(QString registrations READ registrations NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    Q_PROPERTY(QString availableText READ availableText NOTIFY changed)
    // The transfer dialog's balance: the available commission, "0" when there is none.
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString tierRates READ tierRates NOTIFY changed)
    Q_PROPERTY(bool tiersEnabled READ tiersEnabled CONSTANT)
    Q_PROPERTY(QString currency READ currency CONSTANT)
    Q_PROPERTY(QStringList withdrawMethods READ withdrawMethods CONSTANT)
    Q_PROPERTY(bool withdrawClosed READ withdrawClosed CONSTANT)
public:
    static constexpr const char *kHolder = "recommend";

    RecommendNotifier(RecommendRepository &repository, CacheManager &cache, const Translations &t,
                      QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const UserInviteInfoListEntity &value() const { return m_value.value(); }
    RecordListModel *codes() { return &m_codes; }
    QString registrations() const;
    QString pendingText() const;
    QString availableText() const;
    QString balanceText() const;
    QString tierRates() const;
    bool tiersEnabled() const;
    QString currency() const;
    QStringList withdrawMethods() const;
    bool withdrawClosed() const;

    // Loading, then the overview read anew; any failure is "Failed to get Invite information".
    Q_INVOKABLE void fetch();
    // Puts the sign-up link of `code` on the clipboard and answers it.
    Q_INVOKABLE QString copySignUpLink(const QString &code);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<Result<UserInviteInfoListEntity, AccountFailure>> fetchOverview();

    RecommendRepository &m_repository;
    CacheManager &m_cache;
    std::optional<UserConfigEntity> m_config;
    QString m_dateLocale;
    RecordListModel m_codes;
    AsyncValue<UserInviteInfoListEntity> m_value;
};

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

// Registers "recommend" and "addUserInvite", both gone with their last lease.
void registerRecommendHolders(AppContainer &container);
