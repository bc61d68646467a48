#include "support/local_http_server.h"

#include <QHttpServerRequest>
#include <QSslKey>
#include <QTimer>
#include <stdexcept>

namespace {
// Made once with openssl (EC P-256, CA:TRUE, subject alternative name IP 127.0.0.1, valid 2020 to 2120).
constexpr const char *kCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBXDCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMjAwMTAxMDAwMDAwWhgPMjEyMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABJYzivzDV1u3oP4H
t2CwQvL26YxN20X3mfu9jzbLyVLdFpHqGe53r9tol4zj8pEwozQXiGm1MffrInOd
LOwtKUijQzBBMA8GA1UdEQQIMAaHBH8AAAEwDwYDVR0TAQH/BAUwAwEB/zAdBgNV
HQ4EFgQU8kroMf3LFmobRnxiDD/MxQAgiWgwCgYIKoZIzj0EAwIDSAAwRQIgW7e1
8nABRCFVV7VxX/yfSx8uuQKGv8cwPHHfLGEVqwwCIQD27CzJbNCZ53B7FDefYAQp
zz6ruVcCW5poJIxcfNDfrA==
-----END CERTIFICATE-----
)";
constexpr const char *kPrivateKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgqyxK7FTU+EczlIfH
Y3QAAP5j/Nb6SoEI+5JyPJiZgn2hRANCAASWM4r8w1dbt6D+B7dgsELy9umMTdtF
95n7vY82y8lS3RaR6hnud6/baJeM4/KRMKM0F4hptTH36yJznSzsLSlI
-----END PRIVATE KEY-----
)";
}  // namespace

QSslCertificate LocalHttpServer::certificate() { return QSslCertificate(QByteArray(kCertificate)); }

ScopedTrustedCertificate::ScopedTrustedCertificate() : m_previous(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration trusting = m_previous;
    trusting.addCaCertificate(LocalHttpServer::certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
}

ScopedTrustedCertificate::~ScopedTrustedCertificate() { QSslConfiguration::setDefaultConfiguration(m_previous); }

QByteArray LocalHttpServer::Hit::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

LocalHttpServer::LocalHttpServer(Scheme scheme, QObject *parent) : LocalHttpServer(scheme, 0, parent) {}

LocalHttpServer::LocalHttpServer(Scheme scheme, quint16 port, QObject *parent) : QObject(parent), m_scheme(scheme) {
    m_clock.start();
    if (scheme == Scheme::https)
        m_server.sslSetup(certificate(), QSslKey(QByteArray(kPrivateKey), QSsl::Ec));
    m_server.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder));
    });
    m_port = m_server.listen(QHostAddress::LocalHost, port);
    if (m_port == 0)
        throw std::runtime_error("could not listen on 127.0.0.1:" + std::to_string(port));
}

LocalHttpServer::~LocalHttpServer() = default;

QUrl LocalHttpServer::url(const QString &path) const {
    const QString scheme = m_scheme == Scheme::https ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_port).arg(path));
}

void LocalHttpServer::reply(const QByteArray &path, Reply fixed) {
    replies(path, {std::move(fixed)});
}

void LocalHttpServer::replies(const QByteArray &path, std::vector<Reply> list) {
    auto next = std::make_shared<size_t>(0);
    raw(path, [this, list = std::move(list), next](const Hit &, QHttpServerResponder &&responder) {
        const Reply &r = list[std::min(*next, list.size() - 1)];
        ++*next;
        answer(r, std::move(responder));
    });
}

void LocalHttpServer::redirect(const QByteArray &path, const QUrl &target, int status) {
    reply(path, Reply{status, {}, {{"Location", target.toEncoded()}}});
}

void LocalHttpServer::raw(const QByteArray &path, RawHandler handler) { m_handlers[path] = std::move(handler); }

int LocalHttpServer::hits(const QByteArray &path) const { return int(requests(path).size()); }

std::vector<LocalHttpServer::Hit> LocalHttpServer::requests(const QByteArray &path) const {
    std::vector<Hit> out;
    for (const auto &hit : m_hits)
        if (hit.path == path)
            out.push_back(hit);
    return out;
}

namespace {
QByteArray methodName(const QHttpServerRequest &request) {
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    default: return "OTHER";
    }
}
}  // namespace

// Every request comes here: the routes are matched by exact path, so that any path works.
void LocalHttpServer::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder) {
    Hit hit{request.url().path().toUtf8(), request.url(), request.headers(), m_clock.elapsed()};
    hit.method = methodName(request);
    hit.query = request.url().query(QUrl::FullyEncoded).toUtf8();
    hit.body = request.body();
    m_hits.push_back(hit);
    const auto it = m_handlers.find(hit.path);
    if (it == m_handlers.end()) {
        if (m_missing)
            m_missing(hit, std::move(responder));
        else
            responder.write(QHttpServerResponder::StatusCode::NotFound);
        return;
    }
    it->second(hit, std::move(responder));
}

void LocalHttpServer::write(QHttpServerResponder &responder, int status, const QByteArray &body, const Headers &headers) {
    responder.writeStatusLine(QHttpServerResponder::StatusCode(status));
    for (const auto &[key, value] : headers)
        responder.writeHeader(key, value);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

void LocalHttpServer::answer(const Reply &r, QHttpServerResponder &&responder) {
    // The head and the body in one write each: the responder starts the body with the blank line.
    auto write = [r](QHttpServerResponder &to) {
        to.writeStatusLine(QHttpServerResponder::StatusCode(r.status));
        for (const auto &[key, value] : r.headers)
            to.writeHeader(key, value);
        to.writeHeader("Content-Length", QByteArray::number(r.body.size()));
        to.writeBody(r.stallAfter < 0 ? r.body : r.body.left(r.stallAfter));
    };
    if (!r.stall && r.delayMs == 0 && r.stallAfter < 0) {
        write(responder);
        return;
    }
    auto kept = std::make_shared<QHttpServerResponder>(std::move(responder));
    m_pending.push_back(kept);
    if (!r.stall)
        QTimer::singleShot(r.delayMs, this, [kept, write] { write(*kept); });
}
