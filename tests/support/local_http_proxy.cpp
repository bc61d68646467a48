#include "support/local_http_proxy.h"

#include <QTcpSocket>
#include <QUrl>
#include <memory>
#include <stdexcept>

namespace {
constexpr qsizetype kMaxHead = 64 * 1024;

// One client connection: its request heads one by one, or a tunnel after CONNECT.
struct ProxyConnection {
    QTcpSocket *client = nullptr;
    QTcpSocket *upstream = nullptr;
    QByteArray buffer;
    bool tunnel = false;
};

QTcpSocket *openUpstream(QTcpSocket *client, const QString &host, quint16 port, bool tunnel) {
    auto *upstream = new QTcpSocket(client);
    QObject::connect(upstream, &QTcpSocket::connected, client, [client, tunnel] {
        if (tunnel)
            client->write("HTTP/1.1 200 Connection established\r\n\r\n");
    });
    QObject::connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
    QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    // The destination cannot be reached: answer as a proxy does.
    QObject::connect(upstream, &QTcpSocket::errorOccurred, client, [client, upstream] {
        if (upstream->state() == QAbstractSocket::ConnectedState)
            return;
        client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
    });
    upstream->connectToHost(host, port);
    return upstream;
}
}  // namespace

LocalHttpProxy::LocalHttpProxy(QObject *parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *client = m_server.nextPendingConnection())
            accept(client);
    });
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("local HTTP proxy could not listen");
}

void LocalHttpProxy::accept(QTcpSocket *client) {
    auto state = std::make_shared<ProxyConnection>();
    state->client = client;
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::readyRead, this, [this, state] {
        state->buffer += state->client->readAll();
        while (!state->tunnel) {
            const qsizetype end = state->buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (state->buffer.size() > kMaxHead)
                    state->client->abort();
                return;
            }
            QByteArrayList lines = state->buffer.left(end).split('\n');
            state->buffer.remove(0, end + 4);
            for (auto &line : lines)
                line = line.trimmed();
            const QByteArrayList requestLine = lines.takeFirst().split(' ');
            if (requestLine.size() != 3) {
                state->client->abort();
                return;
            }
            m_requestLines << requestLine.join(' ');
            if (requestLine[0] == "CONNECT") {
                const QUrl authority(QStringLiteral("//") + QString::fromLatin1(requestLine[1]));
                state->tunnel = true;
                state->upstream = openUpstream(state->client, authority.host(), quint16(authority.port(443)), true);
                break;
            }
            const QUrl target(QString::fromLatin1(requestLine[1]));
            if (!state->upstream)
                state->upstream = openUpstream(state->client, target.host(), quint16(target.port(80)), false);
            QByteArray head = requestLine[0] + ' ' + target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + ' ' +
                              requestLine[2] + "\r\n";
            for (const QByteArray &line : lines)
                if (!line.toLower().startsWith("proxy-"))
                    head += line + "\r\n";
            state->upstream->write(head + "\r\n");
        }
        if (state->upstream && !state->buffer.isEmpty()) {
            state->upstream->write(state->buffer);
            state->buffer.clear();
        }
    });
}
