#include "features/proxy/proxy_member_model.h"

int ProxyMemberModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_group.items.size());
}

QVariant ProxyMemberModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ProxyItemEntity &item = m_group.items.at(index.row());
    switch (role) {
    case TagRole:
        return item.tag;
    case Qt::DisplayRole:
    case NameRole:
        return item.name();
    case TypeLabelRole:
        return proxyTypeLabel(item.type);
    case SelectedNameRole:
        return item.selectedName().value_or(QString());
    case DelayRole:
        return item.urlTestDelay;
    case SelectedRole:
        return item.tag == m_group.selected;
    default:
        return {};
    }
}

QString ProxyMemberModel::selectedName() const {
    for (const ProxyItemEntity &item : m_group.items)
        if (item.tag == m_group.selected)
            return item.name();
    return ProxyItemEntity{m_group.selected, ProxyType::unknown, 0, std::nullopt}.name();
}

QHash<int, QByteArray> ProxyMemberModel::roleNames() const {
    return {{TagRole, "tag"},           {NameRole, "name"},   {TypeLabelRole, "typeLabel"},
            {SelectedNameRole, "selectedName"}, {DelayRole, "delay"}, {SelectedRole, "selected"}};
}

void ProxyMemberModel::setGroup(const std::optional<ProxyGroupEntity> &group) {
    const ProxyGroupEntity next = group.value_or(ProxyGroupEntity{});
    bool sameRows = next.items.size() == m_group.items.size();
    for (qsizetype i = 0; sameRows && i < next.items.size(); ++i)
        sameRows = next.items[i].tag == m_group.items[i].tag;
    const bool groupMoved = next.tag != m_group.tag || next.selected != m_group.selected;
    if (!sameRows) {
        beginResetModel();
        m_group = next;
        endResetModel();
        Q_EMIT countChanged();
    } else {
        const ProxyGroupEntity previous = std::exchange(m_group, next);
        // Only the rows whose shown values changed.
        for (qsizetype i = 0; i < next.items.size(); ++i) {
            const bool wasSelected = previous.items[i].tag == previous.selected;
            const bool isSelected = next.items[i].tag == next.selected;
            if (previous.items[i] != next.items[i] || wasSelected != isSelected) {
                const QModelIndex at = index(int(i));
                Q_EMIT dataChanged(at, at);
            }
        }
    }
    if (groupMoved || !sameRows)
        Q_EMIT groupChanged();
}

#include "moc_proxy_member_model.cpp"
