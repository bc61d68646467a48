#include "panel/notice/notice_repository.h"

#include "panel/http/api_provider.h"
#include "panel/http/base_request.h"
#include "panel/http/panel_call.h"
#include "panel/notice/notice_html.h"

#include "core/container/app_container.h"
#include "core/utils/format_error.h"

namespace {

// One page of the panel's notices: the first without parameters, the next ones by number.
// A body is read no further than the details ever show, so that one long notice does not
// make the page's reply too large to read.
struct UserNoticeRequest : BaseRequest {
    explicit UserNoticeRequest(int page) : BaseRequest(QStringLiteral("/api/v1/user/notice/fetch"), HttpMethod::GET, true, true) {
        if (page > 1)
            addParam(QStringLiteral("current"), page);
        maxTextBytes = notice_html::kMaxInput;
        wholeReply = true;
    }
};

struct NoticePage {
    QList<UserNoticeEntity> notices;
    std::optional<qint64> total;  // how many the panel holds in all; none from a panel that does not page
};

NoticePage readNoticePage(const nlohmann::json &reply) {
    const nlohmann::json &object = panelObject(reply);
    const auto data = object.find("data");
    if (data == object.end())
        throw FormatError("the panel's notices are missing");
    NoticePage page{userNoticeFromJson(*data), std::nullopt};
    const auto total = object.find("total");
    if (total != object.end() && total->is_number())
        page.total = total->get<qint64>();
    return page;
}

}  // namespace

std::unique_ptr<NoticeRepository> NoticeRepository::create(AppContainer &container) {
    return std::make_unique<NoticeRepositoryImpl>(container.get<ApiProvider>());
}

QCoro::Task<Result<QList<UserNoticeEntity>, UserFailure>> NoticeRepositoryImpl::selectAll() {
    QList<UserNoticeEntity> notices;
    for (int page = 1; page <= kMaxPages; ++page) {
        QCoro::Task<Result<NoticePage, UserFailure>> calling =
            panelCall<NoticePage, UserFailure>(m_api, UserNoticeRequest(page), offThread(readNoticePage));
        Result<NoticePage, UserFailure> read = co_await std::move(calling);
        if (!read)
            co_return failure(read.error());
        notices += read->notices;
        if (read->notices.isEmpty() || !read->total || notices.size() >= *read->total)
            break;
    }
    co_return notices;
}
