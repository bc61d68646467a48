#pragma once

// A real HTTP server on 127.0.0.1 (a port of its own, plain or TLS) for tests of the HTTP
// client and of everything that downloads: fixed or scripted replies per path, delayed or
// stalled replies, redirects, and a record of every request it received.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class LocalHttpServer : public QObject {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Reply {
        int status = 200;
        QByteArray body;
        Headers headers;
        int delayMs = 0;     // answer after this long
        bool stall = false;  // never answer (the connection stays open until the server goes)
        qsizetype stallAfter = -1;  // send the head and this many bytes of the body, then nothing
    };

    // A request as it arrived.
    struct Hit {
        QByteArray path;
        QUrl url;
        Headers headers;
        qint64 atMs = 0;  // since the server started
        QByteArray method;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    // Writes the whole reply itself, now or later (keep the responder to answer later).
    using RawHandler = std::function<void(const Hit &, QHttpServerResponder &&)>;

    enum class Scheme { http, https };

    explicit LocalHttpServer(Scheme scheme = Scheme::http, QObject *parent = nullptr);
    ~LocalHttpServer() override;

    // What an https server presents: a self-signed certificate for 127.0.0.1.
    static QSslCertificate certificate();

    quint16 port() const { return m_port; }
    QUrl url(const QString &path = QStringLiteral("/")) const;

    // The same reply to every request of the path.
    void reply(const QByteArray &path, Reply reply);
    // One reply per request, in order; the last one repeats.
    void replies(const QByteArray &path, std::vector<Reply> replies);
    void redirect(const QByteArray &path, const QUrl &target, int status = 302);
    void raw(const QByteArray &path, RawHandler handler);

    int hits(const QByteArray &path) const;
    std::vector<Hit> requests(const QByteArray &path) const;

private:
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void answer(const Reply &reply, QHttpServerResponder &&responder);

    QHttpServer m_server;
    Scheme m_scheme;
    quint16 m_port = 0;
    QElapsedTimer m_clock;
    std::map<QByteArray, RawHandler> m_handlers;
    std::vector<Hit> m_hits;
    // Responders kept for delayed and stalled replies; dropped with the server.
    std::vector<std::shared_ptr<QHttpServerResponder>> m_pending;
};

// Trusts the https server's certificate in the default TLS configuration while it lives.
class ScopedTrustedCertificate {
public:
    ScopedTrustedCertificate();
    ~ScopedTrustedCertificate();

private:
    QSslConfiguration m_previous;
};
