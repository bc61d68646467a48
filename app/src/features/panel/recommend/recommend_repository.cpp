/*
 * Sends the panel's invitation calls and turns each reply into a Result whose failure is an
 * AccountFailure. A method builds its request, sends it through the container's ApiProvider and
 * leaves the reply to inviteAnswer, which chooses between the value read, the message case and the
 * unexpected case. saveInvite, transfer and withdraw share inviteAction, since their replies are a
 * bare boolean.
 */
#include "features/panel/recommend/recommend_repository.h"

#include "features/panel/http/api_provider.h"
#include "features/panel/recommend/invite_requests.h"

#include "core/container/app_container.h"
#include "core/utils/json_read.h"

namespace {

// The answer of an invitation call: the data read by `read`, an error reply as the family's
// message case, and whatever the reading throws (data of the wrong shape) as its unexpected case.
template <class T, class Read>
Result<T, AccountFailure> inviteAnswer(const APIResponse &response, Read read) {
    if (const APIError *error = response.error())
        return failure(AccountFailure(AccountExceptionError(error->errorMessage)));
    try {
        // The error branch above has already returned, so success() is there to read. The reading
        // stays inside the try so that a FormatError becomes a failure value and does not escape
        // from the awaiting coroutine.
        return read(response.success()->value);
    } catch (...) {
        return failure(AccountFailure::unexpected(ErrorObject::fromCurrentException()));
    }
}

bool inviteDone(const nlohmann::json &data) {
    // A number such as 1 or a null is refused, not converted, so a false result is the panel's own
    // answer.
    if (!data.is_boolean())
        throw FormatError("the panel's answer must be true or false");
    return data.get<bool>();
}

// Takes the request by value so that the coroutine frame owns it: transfer and withdraw return
// this task without awaiting it, and their local request is gone by then.
QCoro::Task<Result<bool, AccountFailure>> inviteAction(ApiProvider &api, BaseRequest request) {
    QCoro::Task<APIResponse> sent = api.request(std::move(request));
    const APIResponse response = co_await std::move(sent);
    co_return inviteAnswer<bool>(response, inviteDone);
}

}  // namespace

std::unique_ptr<RecommendRepository> RecommendRepository::create(AppContainer &container) {
    return std::make_unique<RecommendRepositoryImpl>(container.get<ApiProvider>());
}

RecommendRepository::Outcome<UserInviteInfoListEntity> RecommendRepositoryImpl::getUserInviteInfoList() {
    ApiProvider &api = m_api;
    UserInviteRequest request;
    QCoro::Task<APIResponse> sent = api.request(std::move(request));
    const APIResponse response = co_await std::move(sent);
    co_return inviteAnswer<UserInviteInfoListEntity>(response, [](const nlohmann::json &data) {
        return UserInviteInfoListEntity::fromJson(json_read::object(data, "the panel's invitations"));
    });
}

RecommendRepository::Outcome<QList<InviteDetailEntity>> RecommendRepositoryImpl::watchAll(int current, int pageSize) {
    ApiProvider &api = m_api;
    UserInviteDetailRequest request;
    request.addParam(QStringLiteral("pageSize"), pageSize);
    request.addParam(QStringLiteral("current"), current);
    QCoro::Task<APIResponse> sent = api.request(std::move(request));
    const APIResponse response = co_await std::move(sent);
    // An error reply counts as an empty page here, so callers cannot tell the two apart; data of
    // the wrong shape still arrives as a failure.
    if (response.error())
        co_return QList<InviteDetailEntity>();
    co_return inviteAnswer<QList<InviteDetailEntity>>(response, inviteDetailFromJson);
}

RecommendRepository::Outcome<bool> RecommendRepositoryImpl::saveInvite() {
    return inviteAction(m_api, UserInviteSaveRequest());
}

RecommendRepository::Outcome<bool> RecommendRepositoryImpl::transfer(qint64 amountFen) {
    UserTransferRequest request;
    // Sent as the whole number given: 1250 goes out as 1250, with no conversion.
    request.addParam(QStringLiteral("transfer_amount"), amountFen);
    return inviteAction(m_api, std::move(request));
}

RecommendRepository::Outcome<bool> RecommendRepositoryImpl::withdraw(QString method, QString account) {
    UserTicketWithdrawRequest request;
    request.addParam(QStringLiteral("withdraw_method"), method.toStdString());
    request.addParam(QStringLiteral("withdraw_account"), account.toStdString());
    return inviteAction(m_api, std::move(request));
}
