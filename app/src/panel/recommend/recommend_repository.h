#pragma once

#include "panel/account/account_failure.h"
#include "panel/recommend/invite_entity.h"

#include "core/utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

class ApiProvider;
class AppContainer;

// The invitation programme at the panel: the overview, new codes, the commission records
// page by page, transfers into the balance and withdrawal requests. Each call sends when
// made; nothing throws. A panel error (or the HTTP layer's text for a call not sent) is
// AccountExceptionError with that text; a reply of the wrong shape is AccountUnexpectedFailure.
class RecommendRepository {
public:
    template <class T>
    using Outcome = QCoro::Task<Result<T, AccountFailure>>;

    virtual ~RecommendRepository() = default;
    static std::unique_ptr<RecommendRepository> create(AppContainer &container);

    virtual Outcome<UserInviteInfoListEntity> getUserInviteInfoList() = 0;
    // One page of records; a panel error gives no records (only a reply of the wrong shape fails).
    virtual Outcome<QList<InviteDetailEntity>> watchAll(int current, int pageSize) = 0;
    // The actions answer the panel's data, which must be a bool (false still counts as done).
    virtual Outcome<bool> saveInvite() = 0;
    virtual Outcome<bool> transfer(qint64 amountFen) = 0;
    virtual Outcome<bool> withdraw(QString method, QString account) = 0;
};

class RecommendRepositoryImpl : public RecommendRepository {
public:
    explicit RecommendRepositoryImpl(ApiProvider &api) : m_api(api) {}

    Outcome<UserInviteInfoListEntity> getUserInviteInfoList() override;
    Outcome<QList<InviteDetailEntity>> watchAll(int current, int pageSize) override;
    Outcome<bool> saveInvite() override;
    Outcome<bool> transfer(qint64 amountFen) override;
    Outcome<bool> withdraw(QString method, QString account) override;

private:
    ApiProvider &m_api;
};
