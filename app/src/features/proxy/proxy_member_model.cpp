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

namespace {
// Each tag once: the rows of such lists can be followed by their tags.
bool distinctTags(const QList<ProxyItemEntity> &items, QHash<QString, qsizetype> *rowOfTag) {
    rowOfTag->reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        if (rowOfTag->contains(items[i].tag))
            return false;
        else
            rowOfTag->insert(items[i].tag, i);
    return true;
}
}  // namespace

bool ProxyMemberModel::followMembers(const ProxyGroupEntity &next) {
    QHash<QString, qsizetype> oldRow, newRow;
    if (next.tag != m_group.tag || !distinctTags(m_group.items, &oldRow) || !distinctTags(next.items, &newRow))
        return false;
    // Members that left go row by row from the end, and newcomers join at the end: the
    // delegates of the members that stay are kept.
    for (qsizetype end = m_group.items.size(); end > 0;) {
        if (newRow.contains(m_group.items[end - 1].tag)) {
            --end;
            continue;
        }
        qsizetype first = end - 1;
        while (first > 0 && !newRow.contains(m_group.items[first - 1].tag))
            --first;
        beginRemoveRows({}, int(first), int(end - 1));
        m_group.items.remove(first, end - first);
        endRemoveRows();
        end = first;
    }
    QList<ProxyItemEntity> joining;
    for (const ProxyItemEntity &item : next.items)
        if (!oldRow.contains(item.tag))
            joining << item;
    if (!joining.isEmpty()) {
        const int first = int(m_group.items.size());
        beginInsertRows({}, first, first + int(joining.size()) - 1);
        m_group.items << joining;
        endInsertRows();
    }

    // The members now are the next list's, perhaps in another order: a reordering (sorted
    // by delay, the order changes with every test) moves rows, it does not make them again.
    bool sameOrder = true;
    for (qsizetype i = 0; sameOrder && i < next.items.size(); ++i)
        sameOrder = m_group.items[i].tag == next.items[i].tag;
    const ProxyGroupEntity previous = m_group;
    if (!sameOrder) {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &at : before)
            after << index(int(newRow.value(m_group.items[at.row()].tag)), at.column());
        m_group = next;
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    m_group = next;
    // The rows whose shown values changed (after a reordering views read every row anyway).
    if (sameOrder) {
        for (qsizetype i = 0; i < next.items.size(); ++i) {
            const bool wasSelected = previous.items[i].tag == previous.selected;
            const bool isSelected = next.items[i].tag == next.selected;
            if (previous.items[i] != next.items[i] || wasSelected != isSelected) {
                const QModelIndex at = index(int(i));
                Q_EMIT dataChanged(at, at);
            }
        }
    }
    return true;
}

void ProxyMemberModel::setGroup(const std::optional<ProxyGroupEntity> &group) {
    const ProxyGroupEntity next = group.value_or(ProxyGroupEntity{});
    const qsizetype count = m_group.items.size();
    bool sameRows = next.items.size() == count;
    for (qsizetype i = 0; sameRows && i < count; ++i)
        sameRows = next.items[i].tag == m_group.items[i].tag;
    const bool groupMoved = next.tag != m_group.tag || next.selected != m_group.selected;
    if (!followMembers(next)) {
        // Another group, or tags given twice: its rows are made anew.
        beginResetModel();
        m_group = next;
        endResetModel();
    }
    if (m_group.items.size() != count)
        Q_EMIT countChanged();
    if (groupMoved || !sameRows)
        Q_EMIT groupChanged();
}

#include "moc_proxy_member_model.cpp"
