/*
 * Loads the invitation overview and derives the screen's texts from it and from the user's panel
 * settings. The settings are taken from the cache once, at construction, which also starts the
 * first fetch. When the loaded value changes, its callback refills the code rows and then emits
 * changed. The getters work out their result on each call and fall back to empty, false or "0%"
 * when there are no settings.
 */
#include "panel/recommend/recommend_notifier.h"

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

QCoro::Task<Result<UserInviteInfoListEntity, AccountFailure>> readInviteOverview(RecommendRepository &repository,
                                                                                const Logger &log) {
    QCoro::Task<Result<UserInviteInfoListEntity, AccountFailure>> reading = repository.getUserInviteInfoList();
    Result<UserInviteInfoListEntity, AccountFailure> overview = co_await std::move(reading);
    if (!overview) {
        // The real cause goes only to the log; the caller gets one general failure, so the cause
        // cannot be told from the state.
        log.error(QStringLiteral("error getting persisted Invite ") + overview.error().toString(),
                  ErrorObject(overview.error()));
        co_return failure(AccountFailure(AccountExceptionError(QStringLiteral("Failed to get Invite information"))));
    }
    co_return std::move(*overview);
}


}  // namespace

RecommendNotifier::RecommendNotifier(RecommendRepository &repository, CacheManager &cache, const Translations &t,
                                     QObject *parent)
    : QObject(parent),
      m_repository(repository),
      m_cache(cache),
      m_config(cache.getUserConfig()),
      m_dateLocale(invite_format::dateLocale(t)),
      m_codes(RecordListModel::rolesOf<UserInviteInfoListEntity::Code>({"createdDate", "codeText"})),
      m_value(t, [this] {
          // Without data, as in a first load, the rows stay as they are. With data they are
          // replaced before changed is emitted, so listeners find rows and figures in step;
          // missing codes give no rows.
          if (m_value.state().hasData())
              m_codes.setRecords(m_value.value().codes.value_or(QList<UserInviteInfoListEntity::Code>()),
                                 [this](const UserInviteInfoListEntity::Code &code) {
                                     // The order must match the role names "createdDate" and
                                     // "codeText" above.
                                     return QVariantList{invite_format::dateText(code.createdAt, m_dateLocale),
                                                         panel_format::withoutBidiControls(code.code.value_or(QString()))};
                                 });
          Q_EMIT changed();
      }) {
    // Called in the body, when the members are all built, because the callback uses the code rows
    // and the date locale.
    fetch();
}

void RecommendNotifier::fetch() { m_value.load(readInviteOverview(m_repository, log())); }

QString RecommendNotifier::registrations() const {
    return QString::number(value().statAt(UserInviteInfoListEntity::kRegistrations));
}

QString RecommendNotifier::pendingText() const {
    return panel_format::fenToYuan(value().statAt(UserInviteInfoListEntity::kPending));
}

QString RecommendNotifier::availableText() const {
    return panel_format::fenToYuan(value().statAt(UserInviteInfoListEntity::kAvailable));
}

// Differs from availableText for zero or a negative figure, which becomes a plain "0" here instead
// of going through fenToYuan.
QString RecommendNotifier::balanceText() const {
    const qint64 available = value().statAt(UserInviteInfoListEntity::kAvailable);
    return available > 0 ? panel_format::fenToYuan(available) : QStringLiteral("0");
}

// Joins the three levels with commas: rate 20 with shares "50", "30" and a missing third gives
// "10%,6%,0%".
QString RecommendNotifier::tierRates() const {
    const qint64 rate = value().statAt(UserInviteInfoListEntity::kRate);
    const auto share = [&](std::optional<QString> UserConfigEntity::*member) {
        return invite_format::tierRate(rate, m_config ? (*m_config).*member : std::nullopt);
    };
    return share(&UserConfigEntity::commissionDistributionL1) + u',' + share(&UserConfigEntity::commissionDistributionL2) +
           u',' + share(&UserConfigEntity::commissionDistributionL3);
}

// Comparing the optional with 1 makes a missing flag count as off.
bool RecommendNotifier::tiersEnabled() const { return m_config && m_config->commissionDistributionEnable == 1; }

QString RecommendNotifier::currency() const {
    return m_config ? panel_format::withoutBidiControls(m_config->currency.value_or(QString())) : QString();
}

QStringList RecommendNotifier::withdrawMethods() const {
    return m_config ? m_config->withdrawMethods.value_or(QStringList()) : QStringList();
}

bool RecommendNotifier::withdrawClosed() const { return m_config && m_config->withdrawClose == 1; }

// The base address is read from the cache at each call, unlike the settings. The link is returned
// even when there is no clipboard to put it on.
QString RecommendNotifier::copySignUpLink(const QString &code) {
    const QString link = invite_format::signUpLink(m_cache.getBaseUrl(), code);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(link);
    return link;
}

#include "moc_recommend_notifier.cpp"
