#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

// One client at a time per user. The first process to start holds a lock file and listens
// on a local socket beside it, in the user's own runtime folder and open to that user only;
// a later start hands its message (one line) to it and ends. Messages are short lines, one per
// connection, read with a deadline from a few connections at a time: whatever connects can
// neither stall the listener nor fill its memory.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, HandedOver, Failed };

    static constexpr qsizetype kMaxMessage = 64 * 1024;

    // The lock and socket of this user: "<runtime folder>/Varcel.lock" and ".../Varcel.socket".
    static QString defaultBasePath();

    // Claims the instance at `basePath` (".lock" and ".socket" are added). A primary starts
    // listening; otherwise `message` is handed to the running instance within `timeout`.
    static std::unique_ptr<SingleInstance> claim(const QString &basePath, const QByteArray &message,
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(3));

    Role role() const { return m_role; }
    // Why the claim failed (Role::Failed), or why a primary cannot be reached by later starts.
    const QString &error() const { return m_error; }

Q_SIGNALS:
    // A message of a later start, without its line end.
    void messageReceived(const QByteArray &message);

private:
    explicit SingleInstance(const QString &basePath);
    bool listen();
    void accept();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    QString m_socketPath;
    Role m_role = Role::Failed;
    QString m_error;
    int m_openConnections = 0;
};
