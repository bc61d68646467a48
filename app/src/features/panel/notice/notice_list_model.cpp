/*
 * Turns notice records into list rows whose role numbers are positions in one shared name list.
 * setNotices has rowOf build each row in full as a map, so data only looks values up.
 * noticeRoleNames sets the order that roleNames and data both rely on, so a name added there needs
 * a value under the same name in rowOf, or the role reads as an invalid variant.
 */
#include "features/panel/notice/notice_list_model.h"

#include "features/panel/notice/notice_html.h"
#include "features/panel/utils/panel_format.h"

#include "core/router/app_routes.h"

#include <QJsonDocument>

namespace {

const QList<QByteArray> &noticeRoleNames() {
    static const QList<QByteArray> names = [] {
        QList<QByteArray> list;
        for (const auto &field : UserNoticeEntity::jsonTable())
            list << QByteArray(field.name);
        list << "excerpt" << "date" << "firstTag" << "detailsLocation";
        return list;
    }();
    return names;
}

}  // namespace

QVariantMap NoticeListModel::rowOf(const UserNoticeEntity &notice) {
    QVariantMap row;
    const nlohmann::ordered_json json = notice.toJson();
    for (const auto &field : UserNoticeEntity::jsonTable()) {
        // The object is const, so this lookup needs the key to be present: toJson has to write
        // every field of the table, unset ones included.
        const auto &value = json[field.key];
        // The value is wrapped as a one-element array because a JSON document has an array or
        // object at its top: 5 becomes [5], and first() takes the 5 back out.
        row.insert(QString::fromLatin1(field.name),
                   QJsonDocument::fromJson(QByteArray::fromStdString("[" + value.dump() + "]")).array().first().toVariant());
    }
    row.insert(QStringLiteral("excerpt"), notice_html::excerpt(notice.content.value_or(QString())));
    row.insert(QStringLiteral("date"), notice.createdAt ? panel_format::defaultDateFormat(*notice.createdAt) : QString());
    row.insert(QStringLiteral("firstTag"), notice.tags && !notice.tags->isEmpty() ? notice.tags->first() : QString());
    row.insert(QStringLiteral("detailsLocation"),
               NoticeDetailPageRoute{notice.title, notice.content, notice.imgUrl, notice.createdAt,
                                     notice.tags.value_or(QStringList())}
                   .location());
    return row;
}

void NoticeListModel::setNotices(const QList<UserNoticeEntity> &notices) {
    beginResetModel();
    m_rows.clear();
    for (const UserNoticeEntity &notice : notices)
        m_rows << rowOf(notice);
    endResetModel();
}

int NoticeListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant NoticeListModel::data(const QModelIndex &index, int role) const {
    const int column = role - Qt::UserRole;
    // Role Qt::UserRole + 2 is column 2; a role below Qt::UserRole gives a negative column and no
    // value.
    if (!index.isValid() || index.row() >= m_rows.size() || column < 0 || column >= noticeRoleNames().size())
        return {};
    return m_rows[index.row()].value(QString::fromLatin1(noticeRoleNames()[column]));
}

QHash<int, QByteArray> NoticeListModel::roleNames() const {
    QHash<int, QByteArray> roles;
    for (int i = 0; i < noticeRoleNames().size(); ++i)
        roles.insert(Qt::UserRole + i, noticeRoleNames()[i]);
    return roles;
}

#include "moc_notice_list_model.cpp"
