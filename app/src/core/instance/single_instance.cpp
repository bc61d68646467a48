#include "core/instance/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <unistd.h>

namespace {
constexpr int kMaxPendingConnections = 8;
constexpr int kMaxOpenConnections = 8;
constexpr std::chrono::milliseconds kReadDeadline{2000};
const QByteArray kAcknowledged = "ok\n";

// A later start's side: one line out, one acknowledgement back, which a client that is still
// starting gives only once it has finished.
bool handOver(const QString &socketPath, const QByteArray &message, QDeadlineTimer deadline,
              std::chrono::milliseconds startWait, QString *error) {
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(message + '\n');
            const QDeadlineTimer answered(startWait);
            QByteArray answer;
            while (!answer.endsWith('\n') && answer.size() <= kAcknowledged.size() &&
                   socket.state() == QLocalSocket::ConnectedState &&
                   socket.waitForReadyRead(int(qMax<qint64>(1, answered.remainingTime()))))
                answer += socket.read(16);
            if (answer == kAcknowledged)
                return true;
            *error = answered.hasExpired() ? QStringLiteral("the running client did not finish starting")
                                           : QStringLiteral("the running client did not answer");
            return false;
        }
        // The running client may hold the lock and not be listening yet: try again shortly.
        if (deadline.hasExpired()) {
            *error = QStringLiteral("the running client cannot be reached: %1").arg(socket.errorString());
            return false;
        }
        QThread::msleep(50);
    }
}
}  // namespace

QString SingleInstance::runtimeFolder(const QByteArray &xdgRuntimeDir, const QString &userRunFolder) {
    if (xdgRuntimeDir.isEmpty()) {
        const QFileInfo own(userRunFolder);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        if (!userRunFolder.isEmpty() && own.isDir() && !own.isSymLink() && own.ownerId() == ::geteuid() &&
            !(own.permissions() & others))
            return own.absoluteFilePath();
    }
    // The runtime folder is the user's own (mode 0700), unlike the shared temporary folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

QString SingleInstance::defaultBasePath() {
    const QString userRun = QStringLiteral("/run/user/%1").arg(::geteuid());
    return runtimeFolder(qgetenv("XDG_RUNTIME_DIR"), userRun) + QStringLiteral("/Varcel");
}

SingleInstance::SingleInstance(const QString &basePath)
    : m_lock(std::make_unique<QLockFile>(basePath + QStringLiteral(".lock"))),
      m_socketPath(basePath + QStringLiteral(".socket")) {}

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString &basePath, const QByteArray &message,
                                                      std::chrono::milliseconds timeout,
                                                      std::chrono::milliseconds startWait) {
    std::unique_ptr<SingleInstance> instance(new SingleInstance(basePath));
    QDir().mkpath(QFileInfo(basePath).absolutePath());
    // Only a lock left by a process that is gone is taken over, never one of a live client.
    instance->m_lock->setStaleLockTime(0);
    if (instance->m_lock->tryLock(0)) {
        instance->m_role = Role::Primary;
        instance->listen();  // without the socket this is still the one client; error() says why
        return instance;
    }
    if (instance->m_lock->error() != QLockFile::LockFailedError) {
        instance->m_error = QStringLiteral("cannot use the lock file %1").arg(basePath + QStringLiteral(".lock"));
        return instance;
    }
    if (handOver(instance->m_socketPath, message, QDeadlineTimer(timeout), startWait, &instance->m_error))
        instance->m_role = Role::HandedOver;
    return instance;
}

bool SingleInstance::listen() {
    // A socket file left by a client that is gone: this process holds the lock now.
    QLocalServer::removeServer(m_socketPath);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(kMaxPendingConnections);
    if (!m_server.listen(m_socketPath)) {
        m_error = QStringLiteral("cannot listen on %1: %2").arg(m_socketPath, m_server.errorString());
        return false;
    }
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::finishStarting(bool started) {
    if (m_stage != Stage::Starting)
        return;
    m_stage = started ? Stage::Started : Stage::Failed;
    for (const auto &[socket, message] : std::exchange(m_held, {})) {
        if (!socket)
            continue;
        if (started && socket->state() == QLocalSocket::ConnectedState)
            answer(socket, message);
        else
            socket->abort();
    }
}

void SingleInstance::answer(QLocalSocket *socket, const QByteArray &message) {
    socket->write(kAcknowledged);
    socket->disconnectFromServer();
    Q_EMIT messageReceived(message);
}

void SingleInstance::accept() {
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // A burst of connections is not served at once: each may hold a message's worth of
        // memory. A client whose start failed answers nobody.
        if (m_openConnections >= kMaxOpenConnections || m_stage == Stage::Failed) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_openConnections;
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        socket->setReadBufferSize(kMaxMessage + 1);
        // A peer that sends nothing, or no line end in time, is dropped.
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(kReadDeadline);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, deadline] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxMessage)
                    socket->abort();
                return;
            }
            // One message per connection: whatever follows the first line is not read.
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
            QByteArray line = socket->readLine(kMaxMessage + 1);
            line.chop(1);
            if (m_stage == Stage::Starting) {
                // Answered once start-up is over; a start that never ends drops it in the end.
                deadline->start(kStartWait);
                m_held.append({QPointer<QLocalSocket>(socket), line});
                return;
            }
            answer(socket, line);
        });
    }
}

#include "moc_single_instance.cpp"
