#pragma once

#include "core/model/record_list_model.h"
#include "engine/proxy/proxy_entity.h"

#include <QtQml/qqmlregistration.h>

// A member of the group as a tile of the grid shows it.
struct ProxyMemberRow {
    std::optional<QString> tag;
    std::optional<QString> name;
    std::optional<QString> typeLabel;
    std::optional<QString> selectedName;  // empty unless the member is a group
    std::optional<qint64> delay;
    std::optional<bool> selected;

    static ProxyMemberRow of(const ProxyItemEntity &item, const QString &groupSelected);
    static const json_record::Table<ProxyMemberRow> &jsonTable();
};

// The members of one group for the proxies grid. A new list of the same group follows the
// members by their tags (latencies, the selection and, sorted by delay, the order change
// often), so the grid keeps the tiles of the members that stay; another group resets it.
class ProxyMemberModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed out by the proxies holder")
    Q_PROPERTY(QString groupTag READ groupTag NOTIFY groupChanged)
    Q_PROPERTY(QString selected READ selected NOTIFY groupChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY groupChanged)
public:
    enum Role { TagRole = Qt::UserRole + 1, NameRole, TypeLabelRole, SelectedNameRole, DelayRole, SelectedRole };

    explicit ProxyMemberModel(QObject *parent = nullptr);

    QString groupTag() const { return m_group.tag; }
    QString selected() const { return m_group.selected; }
    // The name of the member the group selected; for a selection that names no member, the
    // name its tag reads as; empty when the group selects nothing.
    QString selectedName() const;

    // Shows this group (or nothing).
    void setGroup(const std::optional<ProxyGroupEntity> &group);

Q_SIGNALS:
    void groupChanged();

private:
    ProxyGroupEntity m_group;
};
