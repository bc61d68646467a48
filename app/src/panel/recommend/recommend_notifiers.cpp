/*
 * Backs the invitations screen with two holders and a paged list model. RecommendNotifier copies
 * the cached panel settings when built, then loads the overview; each change of that value refills
 * the code rows and emits changed, and the getters compute their texts from the value and the
 * settings on demand. AddUserInvite runs one action at a time, passing the repository's task
 * through start and track, which publish the state around it. Its CommissionListModel asks the
 * same holder for pages and drops replies that a newer request has overtaken.
 */
#include "panel/recommend/recommend_notifiers.h"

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

namespace {

// The original failure goes only to the log. The caller gets one fixed message instead, so nothing
// further up can tell a refusal from a malformed reply.
QCoro::Task<Result<UserInviteInfoListEntity, AccountFailure>> readInviteOverview(RecommendRepository &repository,
                                                                                const Logger &log) {
    QCoro::Task<Result<UserInviteInfoListEntity, AccountFailure>> reading = repository.getUserInviteInfoList();
    Result<UserInviteInfoListEntity, AccountFailure> overview = co_await std::move(reading);
    if (!overview) {
        log.error(QStringLiteral("error getting persisted Invite ") + overview.error().toString(),
                  ErrorObject(overview.error()));
        co_return failure(AccountFailure(AccountExceptionError(QStringLiteral("Failed to get Invite information"))));
    }
    co_return std::move(*overview);
}

// Both holders read this text once, in their constructors, and keep the copy, so dates go on using
// that locale for as long as the holder lives.
QString inviteDateLocale(const Translations &t) { return t.text("v2b.orderDateLocale"); }

}  // namespace

// ---------------------------------------------------------------------------------------------

CommissionListModel::CommissionListModel(PageFetch fetch, QString dateLocale, QObject *parent)
    : RecordListModel(RecordListModel::rolesOf<InviteDetailEntity>({"account", "orderAmountText", "amountText", "dateText"}),
                      parent),
      m_fetch(std::move(fetch)),
      m_dateLocale(std::move(dateLocale)) {}

// A page below 1 returns before the generation is raised, so going back from page 1 leaves a
// running load undisturbed. There is no upper bound: a page past the end is still requested.
void CommissionListModel::fetchData(int page) {
    if (page < 1)
        return;
    // The number marks this request as the newest. If page 2 takes generation 5 and page 3 then
    // takes 6, the reply for page 2 finds 6 instead of 5 and is dropped, whichever arrives first.
    const quint64 generation = ++m_generation;
    // This must be set before the task starts. A QCoro task runs at once up to its first
    // suspension, so one that finished immediately would clear the flag first and a later
    // assignment would leave it on.
    m_loading = true;
    Q_EMIT pageChanged();
    runDetached(load(page, generation), QStringLiteral("commission records"));
}

// The QPointer is taken before the wait because the model can be deleted during it. After the
// co_await, members are reached through self only. An overtaken load also leaves m_loading alone,
// since the flag then belongs to the newer request.
QCoro::Task<void> CommissionListModel::load(int page, quint64 generation) {
    QPointer<CommissionListModel> self(this);
    QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>> fetching = m_fetch(page);
    Result<QList<InviteDetailEntity>, AccountFailure> records = co_await std::move(fetching);
    if (!self || self->m_generation != generation)
        co_return;  // gone, or a later page was asked for
    self->m_loading = false;
    // watchAll turns a refused page into an empty list, so that case enters this branch too: the
    // rows are cleared and m_page moves on. A remaining failure only ends the loading state.
    if (records) {
        const QString locale = self->m_dateLocale;
        self->setRecords(*records, [&locale](const InviteDetailEntity &record) {
            // The values must stay in the order of the role names given to the constructor:
            // account, orderAmountText, amountText, dateText. A missing email becomes empty text
            // and a missing amount counts as 0 fen.
            return QVariantList{panel_format::withoutBidiControls(record.email.value_or(QString())), panel_format::fenToYuan(record.orderAmount.value_or(0)),
                                panel_format::fenToYuan(record.amount.value_or(0)),
                                invite_format::dateText(record.createdAt, locale)};
        });
        self->m_page = page;
    }
    // It is emitted after the rows are replaced because hasNext is computed from the row count and
    // shares this signal; emitted earlier, views would read the old count.
    Q_EMIT self->pageChanged();
}

// ---------------------------------------------------------------------------------------------

RecommendNotifier::RecommendNotifier(RecommendRepository &repository, CacheManager &cache, const Translations &t,
                                     QObject *parent)
    : QObject(parent),
      m_repository(repository),
      m_cache(cache),
      m_config(cache.getUserConfig()),
      m_dateLocale(inviteDateLocale(t)),
      m_codes(RecordListModel::rolesOf<UserInviteInfoListEntity::Code>({"createdDate", "codeText"})),
      m_value(t, [this] {
          // A state without data leaves the code rows as they are, while an overview whose codes
          // are missing empties them. The callback uses m_codes and m_dateLocale, so both must be
          // declared before m_value in the class.
          if (m_value.state().hasData())
              m_codes.setRecords(m_value.value().codes.value_or(QList<UserInviteInfoListEntity::Code>()),
                                 [this](const UserInviteInfoListEntity::Code &code) {
                                     // Same order as the role names above: createdDate, then
                                     // codeText.
                                     return QVariantList{invite_format::dateText(code.createdAt, m_dateLocale),
                                                         panel_format::withoutBidiControls(code.code.value_or(QString()))};
                                 });
          Q_EMIT changed();
      }) {
    // The first load waits for the constructor body, when every member the callback touches has
    // been built.
    fetch();
}

void RecommendNotifier::fetch() { m_value.load(readInviteOverview(m_repository, log())); }

QString RecommendNotifier::registrations() const {
    return QString::number(value().statAt(UserInviteInfoListEntity::kRegistrations));
}

// The panel counts money in fen, 100 to the yuan, so a figure of 1234 stands for 12.34 yuan.
QString RecommendNotifier::pendingText() const {
    return panel_format::fenToYuan(value().statAt(UserInviteInfoListEntity::kPending));
}

QString RecommendNotifier::availableText() const {
    return panel_format::fenToYuan(value().statAt(UserInviteInfoListEntity::kAvailable));
}

// Zero and negative figures both give a plain "0" without passing through fenToYuan; 250 fen is
// formatted as 2.5 yuan.
QString RecommendNotifier::balanceText() const {
    const qint64 available = value().statAt(UserInviteInfoListEntity::kAvailable);
    return available > 0 ? panel_format::fenToYuan(available) : QStringLiteral("0");
}

// Combines the user's own rate, taken from the overview, with the share of each of the three
// levels from the settings, joined by commas without spaces. It therefore changes with each fetch
// although the settings stay fixed.
QString RecommendNotifier::tierRates() const {
    const qint64 rate = value().statAt(UserInviteInfoListEntity::kRate);
    // The pointer to member lets one lambda serve all three levels. Without cached settings
    // tierRate receives nullopt for the share.
    const auto share = [&](std::optional<QString> UserConfigEntity::*member) {
        return invite_format::tierRate(rate, m_config ? (*m_config).*member : std::nullopt);
    };
    return share(&UserConfigEntity::commissionDistributionL1) + u',' + share(&UserConfigEntity::commissionDistributionL2) +
           u',' + share(&UserConfigEntity::commissionDistributionL3);
}

// Only the value 1 switches the tiers on; without cached settings they are off. This and the other
// settings getters are CONSTANT properties, which QML bindings do not watch, so m_config must not
// be replaced after construction.
bool RecommendNotifier::tiersEnabled() const { return m_config && m_config->commissionDistributionEnable == 1; }

QString RecommendNotifier::currency() const {
    return m_config ? panel_format::withoutBidiControls(m_config->currency.value_or(QString())) : QString();
}

QStringList RecommendNotifier::withdrawMethods() const {
    return m_config ? m_config->withdrawMethods.value_or(QStringList()) : QStringList();
}

// Without cached settings this is false, so it does not by itself mean that a withdrawal method
// exists; withdrawMethods is empty in that case.
bool RecommendNotifier::withdrawClosed() const { return m_config && m_config->withdrawClose == 1; }

// The base URL is read from the cache at each call, unlike the settings, which are copied once.
// The link is returned even when there is no clipboard to put it on.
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

// Loading has to be published before track is called. Track runs at once up to its first wait, so
// an action already finished would publish its outcome there and a later loading would overwrite
// it.
void AddUserInvite::start(QCoro::Task<Result<bool, AccountFailure>> action) {
    publish(InviteState::loading());
    m_action.setFuture(track(this, std::move(action)));
}

// A bool answered (false included) is done.
QCoro::Task<Result<void, AccountFailure>> AddUserInvite::track(QPointer<AddUserInvite> self,
                                                               QCoro::Task<Result<bool, AccountFailure>> action) {
    const Result<bool, AccountFailure> outcome = co_await std::move(action);
    // The holder may have been deleted while the panel was answering; then nothing is published,
    // but the result is still returned to whoever awaits the task.
    if (self)
        self->publish(outcome ? InviteState::success() : InviteState::error(outcome.error()));
    if (!outcome)
        co_return failure(outcome.error());
    co_return Result<void, AccountFailure>();
}

// The state is stored before the signal, so a slot that calls state() sees the new value.
void AddUserInvite::publish(InviteState state) {
    m_state = std::move(state);
    Q_EMIT published();
}

// The check must come before the repository call, because that call already sends the request.
// Testing inside start would be too late to prevent a second invite code. Transfer and withdraw
// follow the same rule.
void AddUserInvite::add() {
    if (!m_action.inProgress())
        start(m_repository.saveInvite());
}

void AddUserInvite::transfer(qint64 amountFen) {
    if (!m_action.inProgress())
        start(m_repository.transfer(amountFen));
}

// Uses the same parser as transferAmount, so an amount accepted here is one that the transfer will
// take.
bool AddUserInvite::acceptsAmount(const QString &text) const { return invite_format::transferFen(text).has_value(); }

// Typed yuan become whole fen: 12.5 yuan is passed on as 1250.
void AddUserInvite::transferAmount(const QString &text) {
    if (const std::optional<qint64> fen = invite_format::transferFen(text))
        transfer(*fen);
}

void AddUserInvite::withdraw(const QString &method, const QString &account) {
    if (!m_action.inProgress())
        start(m_repository.withdraw(method, account));
}

// The page size is the same constant that hasNext compares the row count with; asking for a
// different number here would make the next-page test wrong.
QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>> AddUserInvite::getInviteDetail(int page) {
    log().info(QStringLiteral("getInviteDetailEntity-----》") + QString::number(page) + u' ' +
               QString::number(CommissionListModel::kPageSize));
    return m_repository.watchAll(page, CommissionListModel::kPageSize);
}

// ---------------------------------------------------------------------------------------------

void registerRecommendHolders(AppContainer &container) {
    // With no time kept after the last lease, reopening the screen builds new holders, and so the
    // settings are copied and the overview is fetched again.
    const std::chrono::milliseconds none{0};
    container.registerHolder<RecommendNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new RecommendNotifier(c.get<RecommendRepository>(), c.get<CacheManager>(),
                                         c.get<TranslationsProvider>().translations());
        },
        none);
    container.registerHolder<AddUserInvite>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new AddUserInvite(c.get<RecommendRepository>(), c.get<TranslationsProvider>().translations());
        },
        none);
}

#include "moc_recommend_notifiers.cpp"
