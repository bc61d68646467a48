#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// Which tables changed, told to the watched queries over them. Changes are gathered and
// told once, from the event loop, so that a listener never runs inside the write that woke
// it and a burst of writes wakes it once.
class TableUpdates {
public:
    // A watcher over `tables`; `refresh` runs once start() is called and then after each
    // change of one of the tables, until release().
    quint64 add(QStringList tables, std::function<void()> refresh);
    void start(quint64 id);
    void release(quint64 id);

    void changed(const QString &table);

private:
    struct Watcher {
        QStringList tables;
        std::function<void()> refresh;
        bool started = false;
    };
    void flush();

    std::map<quint64, Watcher> m_watchers;
    quint64 m_lastId = 0;
    QSet<QString> m_pending;
    bool m_flushQueued = false;
    QObject m_context;  // ends queued flushes with this object
};
