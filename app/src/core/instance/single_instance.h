#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QLocalServer>
#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>

// One client at a time per user. The first process to start holds a lock file and listens
// on a local socket beside it, in the user's own runtime folder and open to that user only;
// a later start hands its message (one line) to it and ends. Messages are short lines, one per
// connection, read with a deadline from a few connections at a time: whatever connects can
// neither stall the listener nor fill its memory. A message is answered (and handed on) only
// once the first client has finished starting; a later start waits for that, within a bound,
// and fails rather than hand over to a client that never finishes starting.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, HandedOver, Failed };

    static constexpr qsizetype kMaxMessage = 64 * 1024;
    // How long a later start waits for a client that is still starting; long enough for a
    // start that waits on the keyring's password and then on the panel.
    static constexpr std::chrono::milliseconds kStartWait{90000};

    // The lock and socket of this user: "<runtime folder>/Varcel.lock" and ".../Varcel.socket".
    static QString defaultBasePath();
    // The folder of the lock and socket. Without XDG_RUNTIME_DIR (a session started without
    // one) the user's own folder under /run/user is taken when it is there, owned by this
    // user and closed to others: it is in memory, so the lock's sync costs nothing; failing
    // that, Qt's fallback.
    static QString runtimeFolder(const QByteArray &xdgRuntimeDir, const QString &userRunFolder);

    // Claims the instance at `basePath` (".lock" and ".socket" are added). A primary starts
    // listening; otherwise `message` is handed to the running instance, reached within
    // `timeout`, which answers once it has finished starting, within `startWait`.
    static std::unique_ptr<SingleInstance> claim(const QString &basePath, const QByteArray &message,
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(3),
                                                 std::chrono::milliseconds startWait = kStartWait);

    // Start-up is over. Started: the messages held meanwhile are answered and handed on, later
    // ones at once. Failed: none is answered, so later starts fail instead of handing over.
    void finishStarting(bool started);

    Role role() const { return m_role; }
    // Why the claim failed (Role::Failed), or why a primary cannot be reached by later starts.
    const QString &error() const { return m_error; }

Q_SIGNALS:
    // A message of a later start, without its line end.
    void messageReceived(const QByteArray &message);

private:
    explicit SingleInstance(const QString &basePath);
    enum class Stage { Starting, Started, Failed };

    bool listen();
    void accept();
    void answer(QLocalSocket *socket, const QByteArray &message);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    QString m_socketPath;
    Role m_role = Role::Failed;
    QString m_error;
    int m_openConnections = 0;
    Stage m_stage = Stage::Starting;
    // Messages that came while starting, with the connections that wait for their answer.
    QList<QPair<QPointer<QLocalSocket>, QByteArray>> m_held;
};
