/*
 * Loads commission records one page at a time and turns them into rows. fetchData numbers each
 * request and starts load detached; load applies a reply only while its number is the latest, so
 * the newest request wins in whatever order the replies arrive.
 */
#include "panel/recommend/commission_list_model.h"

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

CommissionListModel::CommissionListModel(PageFetch fetch, QString dateLocale, QObject *parent)
    : RecordListModel(RecordListModel::rolesOf<InviteDetailEntity>({"account", "orderAmountText", "amountText", "dateText"}),
                      parent),
      m_fetch(std::move(fetch)),
      m_dateLocale(std::move(dateLocale)) {}

void CommissionListModel::fetchData(int page) {
    // Returns before the generation moves, so a bad page number does not cancel a load under way.
    if (page < 1)
        return;
    const quint64 generation = ++m_generation;
    m_loading = true;
    Q_EMIT pageChanged();
    runDetached(load(page, generation), QStringLiteral("commission records"));
}

QCoro::Task<void> CommissionListModel::load(int page, quint64 generation) {
    QPointer<CommissionListModel> self(this);
    QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>> fetching = m_fetch(page);
    Result<QList<InviteDetailEntity>, AccountFailure> records = co_await std::move(fetching);
    if (!self || self->m_generation != generation)
        co_return;  // gone, or a later page was asked for
    self->m_loading = false;
    if (records) {
        const QString locale = self->m_dateLocale;
        // The texts must keep the order of the extra role names given in the constructor.
        self->setRecords(*records, [&locale](const InviteDetailEntity &record) {
            return QVariantList{panel_format::withoutBidiControls(record.email.value_or(QString())), panel_format::fenToYuan(record.orderAmount.value_or(0)),
                                panel_format::fenToYuan(record.amount.value_or(0)),
                                invite_format::dateText(record.createdAt, locale)};
        });
        // The page number moves only together with its rows; a failed result leaves both.
        self->m_page = page;
    }
    // Emitted after the rows are set, since hasNext is worked out from their count, and on failure
    // too, to show that loading ended.
    Q_EMIT self->pageChanged();
}

#include "moc_commission_list_model.cpp"
