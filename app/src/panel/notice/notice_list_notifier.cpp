/*
 * Feeds the notice list: the repository's notices are loaded into a value holder, whose callback
 * refills a list model and emits a change signal. Each model record carries the notice's own roles
 * plus card texts worked out here, so a card needs no further lookup.
 */
#include "panel/notice/notice_list_notifier.h"

#include "panel/notice/notice_html.h"
#include "panel/notice/notice_repository.h"
#include "panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/router/app_routes.h"
#include "panel/panel_routes.h"

namespace {

const QByteArrayList &noticeCardRoles() {
    static const QByteArrayList roles{"excerpt", "date", "firstTag", "detailsLocation"};
    return roles;
}

// Values follow the order of noticeCardRoles, which also names the model's extra roles. A role
// with no matching key in noticeCardTexts would get an invalid value.
QVariantList noticeCardRow(const UserNoticeEntity &notice) {
    const QVariantMap texts = noticeCardTexts(notice);
    QVariantList row;
    for (const QByteArray &role : noticeCardRoles())
        row << texts.value(QString::fromLatin1(role));
    return row;
}

}  // namespace

// Missing content, time or tags become empty strings. The details location takes the full content,
// not the excerpt.
QVariantMap noticeCardTexts(const UserNoticeEntity &notice) {
    return {
        {QStringLiteral("excerpt"), notice_html::excerpt(notice.content.value_or(QString()))},
        {QStringLiteral("date"), notice.createdAt ? panel_format::defaultDateFormat(*notice.createdAt) : QString()},
        {QStringLiteral("firstTag"), notice.tags && !notice.tags->isEmpty() ? notice.tags->first() : QString()},
        {QStringLiteral("detailsLocation"), NoticeDetailPageRoute{notice.title, notice.content, notice.imgUrl, notice.createdAt,
                                                                  notice.tags.value_or(QStringList())}
                                                .location()},
    };
}

NoticeListNotifier::NoticeListNotifier(NoticeRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent),
      m_repository(repository),
      m_model(RecordListModel::rolesOf<UserNoticeEntity>(noticeCardRoles())),
      m_value(t, [this] {
          // Without data the model keeps its earlier rows, but the signal still goes out so that
          // listeners can follow the state.
          if (m_value.state().hasData())
              m_model.setRecords(m_value.value(), noticeCardRow);
          Q_EMIT changed();
      }) {
    m_value.load(repository.selectAll());
}

// Does nothing during a load, so repeated taps do not start a second query.
void NoticeListNotifier::retry() {
    if (!m_value.state().isLoading())
        m_value.load(m_repository.selectAll());
}

void registerNoticeHolders(AppContainer &container) {
    container.registerHolder<NoticeListNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new NoticeListNotifier(c.get<NoticeRepository>(), c.get<TranslationsProvider>().translations());
        },
        std::chrono::milliseconds{0});
}

#include "moc_notice_list_notifier.cpp"
