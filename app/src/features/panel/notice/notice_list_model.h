#pragma once

#include "features/panel/notice/user_notice_entity.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The notices as a list: one role per field of the record's table (by its text-form name),
// and the card's own texts: "excerpt" (the body for two lines), "date" (empty without a
// time), "firstTag" (empty without one) and "detailsLocation" (the details page).
class NoticeListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a notice list's model")
public:
    using QAbstractListModel::QAbstractListModel;

    void setNotices(const QList<UserNoticeEntity> &notices);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The values of one row by role name.
    static QVariantMap rowOf(const UserNoticeEntity &notice);

private:
    QList<QVariantMap> m_rows;
};
