/*
 * Gives proxies and groups their display names, text forms, hashes and order. A tag carries more
 * than the name: the part from the first section sign on is cut for display, and a hide marker in
 * it makes the member invisible. The sort orders are listed once in proxiesSortValues(), which
 * name lookup and the options menu both walk. sortedGroups() applies sortedMembers() to each group
 * and leaves the order of the groups alone.
 */
#include "engine/proxy/proxy_entity.h"

#include "core/utils/value_text.h"

#include <QHash>
#include <algorithm>

// Cuts at the first section sign, then drops trailing whitespace: "Tokyo 1 §hide§" becomes "Tokyo
// 1". Leading whitespace stays, and a tag that starts with the sign gives an empty name.
QString proxyDisplayName(const QString &tag) {
    QString name = tag;
    if (const qsizetype marker = name.indexOf(QChar(0x00A7)); marker >= 0)
        name.truncate(marker);
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1).isSpace())
        --end;
    name.truncate(end);
    return name;
}

QString ProxyItemEntity::name() const { return proxyDisplayName(tag); }

std::optional<QString> ProxyItemEntity::selectedName() const {
    // No selected tag stays distinct from a selected tag whose display name is empty.
    if (!selectedTag)
        return std::nullopt;
    return proxyDisplayName(*selectedTag);
}

// Tests the full tag, since name() has already lost the marker.
bool ProxyItemEntity::isVisible() const { return !tag.contains(QStringLiteral("\u00A7hide\u00A7")); }

QString ProxyItemEntity::toString() const {
    return FieldsText(QStringLiteral("ProxyItemEntity"))
        .add("tag", tag)
        .add("type", textForm(type))
        .add("urlTestDelay", urlTestDelay)
        .add("selectedTag", selectedTag)
        .text();
}

QString ProxyGroupEntity::toString() const {
    QStringList members;
    for (const auto &item : items)
        members << item.toString();
    return FieldsText(QStringLiteral("ProxyGroupEntity"))
        .add("tag", tag)
        .add("type", textForm(type))
        .add("selected", selected)
        .add("items", QStringLiteral("[%1]").arg(members.join(QStringLiteral(", "))))
        .text();
}

size_t qHash(const ProxyItemEntity &value, size_t seed) {
    // has_value() is hashed as well, because value_or() alone would give an unset tag and an empty
    // one the same input.
    return qHashMulti(seed, value.tag, int(value.type), value.urlTestDelay, value.selectedTag.has_value(),
                      value.selectedTag.value_or(QString()));
}

size_t qHash(const ProxyGroupEntity &value, size_t seed) {
    size_t hash = qHashMulti(seed, value.tag, int(value.type), value.selected);
    // Each hash seeds the next, so the same members in another order generally hash differently.
    for (const auto &item : value.items)
        hash = qHash(item, hash);
    return hash;
}

// The sequence here is also the menu's. A new order has to be added here, or memberByName() will
// not find it.
QList<ProxiesSort> proxiesSortValues() { return {ProxiesSort::unsorted, ProxiesSort::name, ProxiesSort::delay}; }

QString memberName(ProxiesSort value) {
    switch (value) {
    case ProxiesSort::unsorted:
        return QStringLiteral("unsorted");
    case ProxiesSort::name:
        return QStringLiteral("name");
    case ProxiesSort::delay:
        return QStringLiteral("delay");
    }
    // Reached just for a value outside the enum; the switch has no default, so compilers can warn
    // about a missing case.
    return {};
}

std::optional<ProxiesSort> memberByName(const QString &name, ProxiesSort) {
    for (ProxiesSort value : proxiesSortValues())
        if (memberName(value) == name)
            return value;
    return std::nullopt;
}

QString textForm(ProxiesSort value) { return QStringLiteral("ProxiesSort.") + memberName(value); }

QString present(ProxiesSort value, const Translations &t) {
    switch (value) {
    case ProxiesSort::unsorted:
        // QT_TRID_NOOP returns the id unchanged and marks it for Qt's translation tools.
        return t.text(QT_TRID_NOOP("proxies.sortOptions.unsorted"));
    case ProxiesSort::name:
        return t.text(QT_TRID_NOOP("proxies.sortOptions.name"));
    case ProxiesSort::delay:
        return t.text(QT_TRID_NOOP("proxies.sortOptions.delay"));
    }
    return {};
}

QList<ProxyItemEntity> sortedMembers(QList<ProxyItemEntity> items, ProxiesSort sort) {
    // Group members first in both orders; stable, so equal members keep the core's order.
    auto groupFirst = [](const ProxyItemEntity &a, const ProxyItemEntity &b) { return isGroup(a.type) && !isGroup(b.type); };
    auto sameClass = [](const ProxyItemEntity &a, const ProxyItemEntity &b) { return isGroup(a.type) == isGroup(b.type); };
    switch (sort) {
    // Keeps the core's order untouched, without moving groups to the front.
    case ProxiesSort::unsorted:
        break;
    case ProxiesSort::name:
        // QString's operator< compares UTF-16 code units; a prefix comes first.
        std::stable_sort(items.begin(), items.end(), [&](const ProxyItemEntity &a, const ProxyItemEntity &b) {
            // Compares full tags, not display names, and by code unit, so "Z" comes before "a".
            return sameClass(a, b) ? a.tag < b.tag : groupFirst(a, b);
        });
        break;
    case ProxiesSort::delay:
        std::stable_sort(items.begin(), items.end(), [&](const ProxyItemEntity &a, const ProxyItemEntity &b) {
            if (!sameClass(a, b))
                return groupFirst(a, b);
            // A delay of 0 goes behind the others of its class instead of leading as the smallest:
            // 120, 0, 45 becomes 45, 120, 0. Two zeros compare as equal and keep their order.
            if ((a.urlTestDelay == 0) != (b.urlTestDelay == 0))
                return a.urlTestDelay != 0;
            return a.urlTestDelay < b.urlTestDelay;
        });
        break;
    }
    return items;
}

QList<ProxyGroupEntity> sortedGroups(QList<ProxyGroupEntity> groups, ProxiesSort sort) {
    // Items are moved out and assigned back, which avoids copying each member list.
    for (auto &group : groups)
        group.items = sortedMembers(std::move(group.items), sort);
    return groups;
}
