/*
 * Turns each invitation operation into one panel request and a typed result. A method fills a
 * request object and hands it to panelCall together with a parser for the reply's data; the
 * parsers reject a wrong shape by throwing, which callers see as a failure result. Only watchAll
 * waits for the outcome itself, in order to soften refusals.
 */
#include "panel/recommend/recommend_repository.h"

#include "panel/http/api_provider.h"
#include "panel/http/panel_call.h"
#include "panel/recommend/invite_requests.h"

#include "core/container/app_container.h"
#include "core/utils/json_read.h"

namespace {

// Only a JSON true or false passes; a 1 or a "true" in quotes throws. The value itself is handed
// on unjudged.
bool inviteDone(const nlohmann::json &data) {
    if (!data.is_boolean())
        throw FormatError("the panel's answer must be true or false");
    return data.get<bool>();
}

UserInviteInfoListEntity inviteOverviewFromData(const nlohmann::json &data) {
    return UserInviteInfoListEntity::fromJson(json_read::object(data, "the panel's invitations"));
}

}  // namespace

// The repository keeps a reference to the provider, so the provider must outlive it.
std::unique_ptr<RecommendRepository> RecommendRepository::create(AppContainer &container) {
    return std::make_unique<RecommendRepositoryImpl>(container.get<ApiProvider>());
}

RecommendRepository::Outcome<UserInviteInfoListEntity> RecommendRepositoryImpl::getUserInviteInfoList() {
    UserInviteRequest request;
    return panelCall<UserInviteInfoListEntity, AccountFailure>(m_api, std::move(request), inviteOverviewFromData);
}

// A page the panel refuses reads as no records.
RecommendRepository::Outcome<QList<InviteDetailEntity>> RecommendRepositoryImpl::watchAll(int current, int pageSize) {
    ApiProvider &api = m_api;
    UserInviteDetailRequest request;
    request.addParam(QStringLiteral("pageSize"), pageSize);
    request.addParam(QStringLiteral("current"), current);
    QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>> called =
        panelCall<QList<InviteDetailEntity>, AccountFailure>(api, std::move(request), inviteDetailFromJson);
    Result<QList<InviteDetailEntity>, AccountFailure> records = co_await std::move(called);
    // Only an unexpected failure stays a failure, which lets the list keep its rows then. Callers
    // cannot tell a refused page from an empty one. Nothing after the wait uses the repository
    // object.
    if (!records && !records.error().isUnexpected())
        co_return QList<InviteDetailEntity>();
    co_return records;
}

RecommendRepository::Outcome<bool> RecommendRepositoryImpl::saveInvite() {
    return panelCall<bool, AccountFailure>(m_api, UserInviteSaveRequest(), inviteDone);
}

RecommendRepository::Outcome<bool> RecommendRepositoryImpl::transfer(qint64 amountFen) {
    UserTransferRequest request;
    // Sent as whole fen without conversion; a caller holding yuan must convert first.
    request.addParam(QStringLiteral("transfer_amount"), amountFen);
    return panelCall<bool, AccountFailure>(m_api, std::move(request), inviteDone);
}

RecommendRepository::Outcome<bool> RecommendRepositoryImpl::withdraw(QString method, QString account) {
    UserTicketWithdrawRequest request;
    // toStdString yields UTF-8, so names outside ASCII survive in the request.
    request.addParam(QStringLiteral("withdraw_method"), method.toStdString());
    request.addParam(QStringLiteral("withdraw_account"), account.toStdString());
    return panelCall<bool, AccountFailure>(m_api, std::move(request), inviteDone);
}
