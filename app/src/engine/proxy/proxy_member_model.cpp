/*
 * Turns a proxy group into the rows of a list model and decides how each new group reaches the
 * view. ProxyMemberRow flattens one member into display values, and setGroup builds all rows, then
 * resets the records or updates them. groupChanged is emitted apart from the row updates, as it
 * concerns only the group's own properties.
 */
#include "engine/proxy/proxy_member_model.h"

ProxyMemberRow ProxyMemberRow::of(const ProxyItemEntity &item, const QString &groupSelected) {
    return {item.tag, item.name(), proxyTypeLabel(item.type), item.selectedName().value_or(QString()),
            item.urlTestDelay, item.tag == groupSelected};
}

const json_record::Table<ProxyMemberRow> &ProxyMemberRow::jsonTable() {
    using M = ProxyMemberRow;
    // The tag first: rows with the same tags in the same order update in place.
    static const json_record::Table<M> table{
        {"tag", "tag", &M::tag},
        {"name", "name", &M::name},
        {"typeLabel", "typeLabel", &M::typeLabel},
        {"selectedName", "selectedName", &M::selectedName},
        {"delay", "delay", &M::delay},
        {"selected", "selected", &M::selected},
    };
    return table;
}

ProxyMemberModel::ProxyMemberModel(QObject *parent) : RecordListModel(rolesOf<ProxyMemberRow>(), parent) {}

QString ProxyMemberModel::selectedName() const {
    for (const ProxyItemEntity &item : m_group.items)
        if (item.tag == m_group.selected)
            return item.name();
    // No member carries the selected tag, which happens when the selected one was hidden and left
    // out. A temporary item applies the same naming rule, so "B§hide§" reads as "B".
    return ProxyItemEntity{m_group.selected, ProxyType::unknown, 0, std::nullopt}.name();
}

void ProxyMemberModel::setGroup(const std::optional<ProxyGroupEntity> &group) {
    ProxyGroupEntity next = group.value_or(ProxyGroupEntity{});
    // The three comparisons need the old group, so they come before the move into m_group.
    const bool anotherGroup = next.tag != m_group.tag;
    const bool groupMoved = next.tag != m_group.tag || next.selected != m_group.selected;
    // The size test comes first because std::equal walks m_group.items for as many steps as
    // next.items has. Only tags count: a new delay changes rows but emits no groupChanged.
    const bool membersMoved = next.items.size() != m_group.items.size() ||
                              !std::equal(next.items.begin(), next.items.end(), m_group.items.begin(),
                                          [](const auto &a, const auto &b) { return a.tag == b.tag; });
    m_group = std::move(next);
    QList<ProxyMemberRow> rows;
    for (const ProxyItemEntity &item : m_group.items)
        rows << ProxyMemberRow::of(item, m_group.selected);
    if (anotherGroup)
        resetRecords(rows);
    else
        setRecords(rows);
    if (groupMoved || membersMoved)
        Q_EMIT groupChanged();
}

#include "moc_proxy_member_model.cpp"
