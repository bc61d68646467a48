#pragma once

#include "panel/notice/user_notice_entity.h"
#include "panel/user/user_failure.h"

#include "core/utils/result.h"

#include <QCoroTask>
#include <QList>
#include <memory>

class ApiProvider;
class AppContainer;

// The panel's notices.
class NoticeRepository {
public:
    virtual ~NoticeRepository() = default;
    static std::unique_ptr<NoticeRepository> create(AppContainer &container);

    // Pages read at most: the panel answers five notices a page.
    static constexpr int kMaxPages = 20;

    // The notices in the panel's order, page after page until the panel's "total" (or
    // kMaxPages). An error reply is UserExceptionError with the panel's message; anything else
    // that goes wrong (a reply of the wrong shape, a broken exchange) the unexpected case.
    virtual QCoro::Task<Result<QList<UserNoticeEntity>, UserFailure>> selectAll() = 0;
};

class NoticeRepositoryImpl : public NoticeRepository {
public:
    explicit NoticeRepositoryImpl(ApiProvider &api) : m_api(api) {}
    QCoro::Task<Result<QList<UserNoticeEntity>, UserFailure>> selectAll() override;

private:
    ApiProvider &m_api;
};
