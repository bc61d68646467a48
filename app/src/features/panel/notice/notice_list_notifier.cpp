/*
 * Loads the notices once, on construction, and mirrors the outcome into the list model.
 */
#include "features/panel/notice/notice_list_notifier.h"

#include "features/panel/notice/notice_repository.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

NoticeListNotifier::NoticeListNotifier(NoticeRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent), m_value(t, [this] {
          // While loading or after a failure without data the model keeps its rows. It is filled
          // before changed() goes out, so listeners find the rows matching the state.
          if (m_value.state().hasData())
              m_model.setNotices(m_value.value());
          Q_EMIT changed();
      }) {
    // Started in the body, when the model and value that the callback uses both exist.
    m_value.load(repository.selectAll());
}

void registerNoticeHolders(AppContainer &container) {
    container.registerHolder(
        QStringLiteral("noticeList"),
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new NoticeListNotifier(c.get<NoticeRepository>(), c.get<TranslationsProvider>().translations());
        },
        std::chrono::milliseconds{0});
}

#include "moc_notice_list_notifier.cpp"
