#include "features/panel/notice/notice_repository.h"

#include "features/panel/http/api_provider.h"
#include "features/panel/http/base_request.h"

#include "core/container/app_container.h"

namespace {

struct UserNoticeRequest : BaseRequest {
    UserNoticeRequest() : BaseRequest(QStringLiteral("/api/v1/user/notice/fetch"), HttpMethod::GET, true) {}
};

}  // namespace

std::unique_ptr<NoticeRepository> NoticeRepository::create(AppContainer &container) {
    return std::make_unique<NoticeRepositoryImpl>(container.get<ApiProvider>());
}

Result<QList<UserNoticeEntity>, UserFailure> NoticeRepositoryImpl::noticesOf(const APIResponse &response) {
    if (const APIError *error = response.error())
        return tl::unexpected(UserFailure(UserExceptionError(error->errorMessage)));
    try {
        return userNoticeFromJson(response.success()->value);
    } catch (...) {
        return tl::unexpected(UserFailure::unexpected(ErrorObject::fromCurrentException()));
    }
}

QCoro::Task<Result<QList<UserNoticeEntity>, UserFailure>> NoticeRepositoryImpl::selectAll() {
    try {
        QCoro::Task<APIResponse> sent = m_api.request(UserNoticeRequest());
        const APIResponse response = co_await std::move(sent);
        co_return noticesOf(response);
    } catch (...) {
        co_return tl::unexpected(UserFailure::unexpected(ErrorObject::fromCurrentException()));
    }
}
