#pragma once

#include "panel/notice/user_notice_entity.h"

#include "core/async/async_state.h"
#include "core/model/record_list_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppContainer;
class NoticeRepository;

// What a notice's card shows beside the record's fields, by role name: "excerpt" (the body
// for two lines), "date" (empty without a time), "firstTag" (empty without one) and
// "detailsLocation" (the details page).
QVariantMap noticeCardTexts(const UserNoticeEntity &notice);

// The panel's notices, read once per holder: the list page fetches afresh each time it is
// opened, and again when a failed read is retried. The list's roles are the record's JSON
// keys and the card's texts.
class NoticeListNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"noticeList\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(RecordListModel *notices READ notices CONSTANT)
public:
    static constexpr const char *kHolder = "noticeList";

    NoticeListNotifier(NoticeRepository &repository, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const QList<UserNoticeEntity> &value() const { return m_value.value(); }
    RecordListModel *notices() { return &m_model; }
    // Reads the list again after a failure; nothing while it loads.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void changed();

private:
    NoticeRepository &m_repository;
    RecordListModel m_model;
    AsyncValue<QList<UserNoticeEntity>> m_value;
};

// Registers "noticeList", gone with its last lease.
void registerNoticeHolders(AppContainer &container);
