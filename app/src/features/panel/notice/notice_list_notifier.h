#pragma once

#include "features/panel/notice/notice_list_model.h"
#include "features/panel/notice/user_notice_entity.h"

#include "core/async/async_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppContainer;
class NoticeRepository;

// The panel's notices, read once per holder: the list page fetches afresh each time it is
// opened.
class NoticeListNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"noticeList\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(NoticeListModel *notices READ notices CONSTANT)
public:
    NoticeListNotifier(NoticeRepository &repository, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const QList<UserNoticeEntity> &value() const { return m_value.value(); }
    NoticeListModel *notices() { return &m_model; }

Q_SIGNALS:
    void changed();

private:
    NoticeListModel m_model;
    AsyncValue<QList<UserNoticeEntity>> m_value;
};

// Registers "noticeList", gone with its last lease.
void registerNoticeHolders(AppContainer &container);
