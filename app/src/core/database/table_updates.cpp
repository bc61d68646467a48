/*
 * Gathers changed table names and runs the matching refreshes in one pass from the event loop. A
 * watcher is added first and gets no refresh until `start` has run.
 */
#include "core/database/table_updates.h"

#include <QTimer>

quint64 TableUpdates::add(QStringList tables, std::function<void()> refresh) {
    m_watchers.emplace(++m_lastId, Watcher{std::move(tables), std::move(refresh)});
    return m_lastId;
}

void TableUpdates::start(quint64 id) {
    auto it = m_watchers.find(id);
    if (it == m_watchers.end())
        return;
    it->second.started = true;
    const auto refresh = it->second.refresh;  // a listener may release the watcher meanwhile
    refresh();
}

void TableUpdates::release(quint64 id) { m_watchers.erase(id); }

void TableUpdates::changed(const QString &table) {
    m_pending.insert(table);
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QTimer::singleShot(0, &m_context, [this] { flush(); });
}

void TableUpdates::flush() {
    m_flushQueued = false;
    // Emptied before any refresh runs, so a change made by a refresh queues another flush instead
    // of being lost.
    const QSet<QString> changed = std::exchange(m_pending, {});
    QList<quint64> due;
    for (const auto &[id, watcher] : m_watchers)
        for (const QString &table : watcher.tables)
            if (watcher.started && changed.contains(table)) {
                due << id;
                break;
            }
    // Ids are collected first and looked up again because a refresh may add or release watchers,
    // which would upset iteration over the map.
    for (quint64 id : due) {
        auto it = m_watchers.find(id);
        if (it == m_watchers.end())
            continue;
        const auto refresh = it->second.refresh;
        refresh();
    }
}
