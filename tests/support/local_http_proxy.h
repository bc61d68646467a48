#pragma once

// A small HTTP proxy on 127.0.0.1 for tests of routing through a local proxy port: it
// forwards absolute-form requests without a body (kept-alive connections to one destination)
// and CONNECT tunnels, and records the request lines it saw. Written here because Qt offers a
// proxy client, not a server.

#include <QByteArrayList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class LocalHttpProxy : public QObject {
public:
    explicit LocalHttpProxy(QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    // Request lines as received ("GET http://127.0.0.1:1234/a HTTP/1.1", "CONNECT host:443 HTTP/1.1").
    const QByteArrayList &requestLines() const { return m_requestLines; }

private:
    void accept(QTcpSocket *client);

    QTcpServer m_server;
    QByteArrayList m_requestLines;
};
