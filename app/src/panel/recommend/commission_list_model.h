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

// The commission records of one page: one row per record, its roles the record's JSON keys
// and the cells' texts ("account" without bidi controls, "orderAmountText", "amountText",
// "dateText"). It shows every record the page returned and offers the next page while a page
// holds at least a full page of records. A page the panel refused shows no rows; a reply of
// the wrong shape leaves the rows and the page as they were.
class CommissionListModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed out by the invitation actions holder")
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY pageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY pageChanged)
public:
    static constexpr int kPageSize = 6;
    using PageFetch = std::function<QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>>(int page)>;

    CommissionListModel(PageFetch fetch, QString dateLocale, QObject *parent = nullptr);

    // Shows page `page` (from 1) once it arrives; a later call replaces an earlier one.
    Q_INVOKABLE void fetchData(int page);
    Q_INVOKABLE void goToPage(int page) { fetchData(page); }

    int page() const { return m_page; }
    bool hasNext() const { return count() >= kPageSize; }
    bool loading() const { return m_loading; }

Q_SIGNALS:
    void pageChanged();

private:
    QCoro::Task<void> load(int page, quint64 generation);

    PageFetch m_fetch;
    QString m_dateLocale;
    int m_page = 1;
    bool m_loading = false;
    quint64 m_generation = 0;
};
