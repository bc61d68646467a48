/*
 * Fetches the user's notices from the panel with one GET request and has userNoticeFromJson turn
 * the answer into entities. selectAll passes on the result of panelCall unchanged, so callers must
 * handle UserFailure; create takes the API from the container.
 */
#include "features/panel/notice/notice_repository.h"

#include "features/panel/http/api_provider.h"
#include "features/panel/http/base_request.h"
#include "features/panel/http/panel_call.h"

#include "core/container/app_container.h"

namespace {

struct UserNoticeRequest : BaseRequest {
    UserNoticeRequest() : BaseRequest(QStringLiteral("/api/v1/user/notice/fetch"), HttpMethod::GET, true) {}
};

}  // namespace

std::unique_ptr<NoticeRepository> NoticeRepository::create(AppContainer &container) {
    return std::make_unique<NoticeRepositoryImpl>(container.get<ApiProvider>());
}

QCoro::Task<Result<QList<UserNoticeEntity>, UserFailure>> NoticeRepositoryImpl::selectAll() {
    QCoro::Task<Result<QList<UserNoticeEntity>, UserFailure>> calling =
        panelCall<QList<UserNoticeEntity>, UserFailure>(m_api, UserNoticeRequest(), userNoticeFromJson);
    co_return co_await std::move(calling);
}
