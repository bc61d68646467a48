#pragma once

#include "features/proxy/proxy_entity.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The members of one group for the proxies grid. A new list of the same group updates the
// rows in place (latencies and the selection change often): members that left are removed,
// newcomers inserted and a new order is a layout change, so the grid keeps the delegates of
// the members that stay. Another group resets the model.
class ProxyMemberModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed out by the proxies holder")
    Q_PROPERTY(QString groupTag READ groupTag NOTIFY groupChanged)
    Q_PROPERTY(QString selected READ selected NOTIFY groupChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY groupChanged)
    Q_PROPERTY(int count READ rowCountProperty NOTIFY countChanged)
public:
    enum Role { TagRole = Qt::UserRole + 1, NameRole, TypeLabelRole, SelectedNameRole, DelayRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString groupTag() const { return m_group.tag; }
    QString selected() const { return m_group.selected; }
    // The name of the member the group selected; for a selection that names no member, the
    // name its tag reads as; empty when the group selects nothing.
    QString selectedName() const;
    int rowCountProperty() const { return int(m_group.items.size()); }

    // Shows this group (or nothing).
    void setGroup(const std::optional<ProxyGroupEntity> &group);

Q_SIGNALS:
    void groupChanged();
    void countChanged();

private:
    // Moves the rows to the next list of the same group; false (nothing changed) for another
    // group or a list that gives a tag twice.
    bool followMembers(const ProxyGroupEntity &next);

    ProxyGroupEntity m_group;
};
