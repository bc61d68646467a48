/*
 * Backs the invite screens: the overview of codes and commission, the paged commission records,
 * and the actions that create a code, transfer commission or withdraw it. RecommendNotifier loads
 * the overview and fills the code model from its async callback. AddUserInvite passes its actions
 * through one shared action state, so one runs at a time, and serves as the page source of the
 * commission table. Amounts stay in fen until a getter formats them. The actions do not reload the
 * overview; that takes a call to fetch().
 */
#include "features/panel/recommend/recommend_notifiers.h"

#include "features/panel/cache/cache_manager.h"
#include "features/panel/recommend/invite_format.h"
#include "features/panel/recommend/recommend_repository.h"
#include "features/panel/utils/panel_format.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

// The repository and the logger are held by reference across the wait, so both must outlive the
// read.
QCoro::Task<Result<UserInviteInfoListEntity, AccountFailure>> readInviteOverview(RecommendRepository &repository,
                                                                                const Logger &log) {
    QCoro::Task<Result<UserInviteInfoListEntity, AccountFailure>> reading = repository.getUserInviteInfoList();
    Result<UserInviteInfoListEntity, AccountFailure> overview = co_await std::move(reading);
    if (!overview) {
        // The real cause goes to the log only; the caller gets one fixed message in its place.
        log.error(QStringLiteral("error getting persisted Invite ") + overview.error().toString(),
                  ErrorObject(overview.error()));
        co_return failure(AccountFailure(AccountExceptionError(QStringLiteral("Failed to get Invite information"))));
    }
    co_return std::move(*overview);
}

// An action's outcome as one of no value: a bool answered (false included) is done.
QCoro::Task<Result<void, AccountFailure>> inviteActionDone(QCoro::Task<Result<bool, AccountFailure>> action) {
    // The task is a by-value parameter, so this coroutine owns it until it has finished.
    const Result<bool, AccountFailure> outcome = co_await std::move(action);
    if (!outcome)
        co_return failure(outcome.error());
    co_return Result<void, AccountFailure>();
}

// Each model is given this text once, when it is built, and formats its dates with it.
QString inviteDateLocale(const Translations &t) { return t.text("v2b.orderDateLocale"); }

}  // namespace

// ---------------------------------------------------------------------------------------------

void InviteCodeModel::setCodes(QList<UserInviteInfoListEntity::Code> codes) {
    // Compared before the old list is replaced, and signalled only after the reset has ended, so
    // listeners already see the new rows. Replacing two codes with two others resets the model but
    // emits no countChanged().
    const bool countChanges = codes.size() != m_codes.size();
    beginResetModel();
    m_codes = std::move(codes);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

// A flat list: a valid parent is a row, and rows have no children.
int InviteCodeModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_codes.size()); }

QVariant InviteCodeModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_codes.size())
        return {};
    const auto &code = m_codes.at(index.row());
    switch (role) {
    case CodeRole: return code.code.value_or(QString());
    case CreatedDateRole: return invite_format::dateText(code.createdAt, m_dateLocale);
    default: return {};
    }
}

// QML delegates bind to these names, so renaming one here breaks them.
QHash<int, QByteArray> InviteCodeModel::roleNames() const {
    return {{CodeRole, "code"}, {CreatedDateRole, "createdDate"}};
}

// ---------------------------------------------------------------------------------------------

CommissionTableModel::CommissionTableModel(PageFetch fetch, QString dateLocale, QObject *parent)
    : QAbstractTableModel(parent), m_fetch(std::move(fetch)), m_dateLocale(std::move(dateLocale)) {}

// Pages count from 1, and a lower number is ignored. Each request takes a new generation: if page
// 2 gets generation 1 and page 3 then gets generation 2, the answer for page 2 is dropped even if
// it arrives last. pageChanged() is emitted here as well, to announce the loading state.
void CommissionTableModel::fetchData(int page) {
    if (page < 1)
        return;
    const quint64 generation = ++m_generation;
    m_loading = true;
    Q_EMIT pageChanged();
    runDetached(load(page, generation), QStringLiteral("commission records"));
}

QCoro::Task<void> CommissionTableModel::load(int page, quint64 generation) {
    // The model may be destroyed during the wait, so after it members are reached only through
    // this guarded pointer.
    QPointer<CommissionTableModel> self(this);
    QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>> fetching = m_fetch(page);
    Result<QList<InviteDetailEntity>, AccountFailure> records = co_await std::move(fetching);
    // Leaves m_loading alone, since the later request is still running and will clear it.
    if (!self || self->m_generation != generation)
        co_return;  // gone, or a later page was asked for
    self->m_loading = false;
    // On a failure the former rows and page number stay, and only the loading state ends. On
    // success the page number changes inside the reset, together with the rows it belongs to.
    if (records) {
        self->beginResetModel();
        self->m_rows = std::move(*records);
        self->m_page = page;
        self->endResetModel();
    }
    Q_EMIT self->pageChanged();
}

// A row out of range or an unknown column gives an empty text. A missing amount is shown as 0 fen,
// a missing email as empty.
QString CommissionTableModel::cellText(int row, int column) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    const InviteDetailEntity &record = m_rows.at(row);
    switch (column) {
    case AccountColumn: return record.email.value_or(QString());
    case OrderAmountColumn: return panel_format::fenToYuan(record.orderAmount.value_or(0));
    case AmountColumn: return panel_format::fenToYuan(record.amount.value_or(0));
    case DateColumn: return invite_format::dateText(record.createdAt, m_dateLocale);
    default: return {};
    }
}

int CommissionTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int CommissionTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CommissionTableModel::data(const QModelIndex &index, int role) const {
    // Cells answer the display role alone, the one role named in roleNames().
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cellText(index.row(), index.column());
}

QHash<int, QByteArray> CommissionTableModel::roleNames() const { return {{Qt::DisplayRole, "display"}}; }

// ---------------------------------------------------------------------------------------------

RecommendNotifier::RecommendNotifier(RecommendRepository &repository, CacheManager &cache, const Translations &t,
                                     QObject *parent)
    : QObject(parent),
      m_repository(repository),
      m_cache(cache),
      m_config(cache.getUserConfig()),
      m_codes(inviteDateLocale(t), this),
      m_value(t, [this] {
          // The code model is filled before changed() goes out, so a listener finds codes and
          // overview in step. Without data the model keeps its rows; data without codes empties
          // it.
          if (m_value.state().hasData())
              m_codes.setCodes(m_value.value().codes.value_or(QList<UserInviteInfoListEntity::Code>()));
          Q_EMIT changed();
      }) {
    // Last, once the members are built. The settings in m_config were taken above, and fetch()
    // renews the overview alone.
    fetch();
}

void RecommendNotifier::fetch() { m_value.load(readInviteOverview(m_repository, log())); }

QString RecommendNotifier::registrations() const {
    // A plain count, unlike the neighbouring statistics, which are amounts in fen.
    return QString::number(value().statAt(UserInviteInfoListEntity::kRegistrations));
}

QString RecommendNotifier::pendingText() const {
    return panel_format::fenToYuan(value().statAt(UserInviteInfoListEntity::kPending));
}

QString RecommendNotifier::availableText() const {
    return panel_format::fenToYuan(value().statAt(UserInviteInfoListEntity::kAvailable));
}

// Zero and negative amounts become a bare "0": both 0 and -50 give "0", while 1250 goes through
// fenToYuan. availableText() formats the same figure whatever its sign.
QString RecommendNotifier::balanceText() const {
    const qint64 available = value().statAt(UserInviteInfoListEntity::kAvailable);
    return available > 0 ? panel_format::fenToYuan(available) : QStringLiteral("0");
}

// Joins the three tier shares with commas, level 1 first. The member pointer picks the setting for
// each level; without settings each share is worked out from an absent value, so there are still
// three parts.
QString RecommendNotifier::tierRates() const {
    const qint64 rate = value().statAt(UserInviteInfoListEntity::kRate);
    const auto share = [&](std::optional<QString> UserConfigEntity::*member) {
        return invite_format::tierRate(rate, m_config ? (*m_config).*member : std::nullopt);
    };
    return share(&UserConfigEntity::commissionDistributionL1) + u',' + share(&UserConfigEntity::commissionDistributionL2) +
           u',' + share(&UserConfigEntity::commissionDistributionL3);
}

// Only the value 1 turns the tiers on; without settings they are off.
bool RecommendNotifier::tiersEnabled() const { return m_config && m_config->commissionDistributionEnable == 1; }

QString RecommendNotifier::currency() const { return m_config ? m_config->currency.value_or(QString()) : QString(); }

QStringList RecommendNotifier::withdrawMethods() const {
    return m_config ? m_config->withdrawMethods.value_or(QStringList()) : QStringList();
}

bool RecommendNotifier::withdrawClosed() const { return m_config && m_config->withdrawClose == 1; }

// The base address is read at each call, so the link follows the cache. The link is returned even
// when there is no clipboard to put it on.
QString RecommendNotifier::copySignUpLink(const QString &code) {
    const QString link = invite_format::signUpLink(m_cache.getBaseUrl(), code);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(link);
    return link;
}

// ---------------------------------------------------------------------------------------------

AddUserInvite::AddUserInvite(RecommendRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent),
      m_repository(repository),
      m_action(&t, {}, {}, this),
      m_details([this](int page) { return getInviteDetail(page); }, inviteDateLocale(t), this) {}

// Does not test for a running action itself; its callers must do so first.
void AddUserInvite::start(QCoro::Task<Result<bool, AccountFailure>> action) {
    m_action.setFuture(inviteActionDone(std::move(action)));
}

void AddUserInvite::add() {
    // The test has to come before the repository call, because a QCoro task starts running when it
    // is made: the request would already be under way. A second call during an action is dropped,
    // not queued.
    if (!m_action.inProgress())
        start(m_repository.saveInvite());
}

void AddUserInvite::transfer(qint64 amountFen) {
    if (!m_action.inProgress())
        start(m_repository.transfer(amountFen));
}

// Uses the same parser as transferAmount(), so a text accepted here is one that can be
// transferred.
bool AddUserInvite::acceptsAmount(const QString &text) const { return invite_format::transferFen(text).has_value(); }

// A text that gives no amount does nothing and reports nothing; callers ask acceptsAmount() to
// know beforehand.
void AddUserInvite::transferAmount(const QString &text) {
    if (const std::optional<qint64> fen = invite_format::transferFen(text))
        transfer(*fen);
}

void AddUserInvite::withdraw(const QString &method, const QString &account) {
    if (!m_action.inProgress())
        start(m_repository.withdraw(method, account));
}

// The commission table calls this for each page it fetches, through the function given to it in
// the constructor. The page size is the table's own constant, so both sides count pages alike.
QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>> AddUserInvite::getInviteDetail(int page) {
    log().info(QStringLiteral("getInviteDetailEntity-----》") + QString::number(page) + u' ' +
               QString::number(CommissionTableModel::kPageSize));
    return m_repository.watchAll(page, CommissionTableModel::kPageSize);
}

// ---------------------------------------------------------------------------------------------

void registerRecommendHolders(AppContainer &container) {
    // No linger time: a holder goes with its last lease. The overview and the actions are separate
    // holders, so a screen can lease either without the other.
    const std::chrono::milliseconds none{0};
    container.registerHolder(
        QStringLiteral("recommend"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new RecommendNotifier(c.get<RecommendRepository>(), c.get<CacheManager>(),
                                         c.get<TranslationsProvider>().translations());
        },
        none);
    container.registerHolder(
        QStringLiteral("addUserInvite"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new AddUserInvite(c.get<RecommendRepository>(), c.get<TranslationsProvider>().translations());
        },
        none);
}

#include "moc_recommend_notifiers.cpp"
