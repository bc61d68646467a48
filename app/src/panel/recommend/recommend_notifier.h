#pragma once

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
