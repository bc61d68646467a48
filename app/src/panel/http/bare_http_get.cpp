/*
 * Performs one HTTP/1.1 GET by hand over a TCP or TLS socket and hands back the whole reply or the
 * reason there is none. The coroutine connects the socket's signals to a shared `Run`, starts the
 * connection and then waits for the run's one `done` signal. Arriving bytes go to `ReplyReader`, a
 * state machine that keeps its place between pieces; its verdict, a socket error, a disconnect or
 * the deadline ends the run. The signals must be connected before the connection starts, and
 * nothing may be fed to the reader once the run has finished.
 */
#include "panel/http/bare_http_get.h"

#include "core/async/task_outcome.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <memory>

namespace {

// Bounds what is buffered while a terminator is still awaited, so that a peer that never ends its
// head or a chunk's size line cannot grow the buffer for the whole deadline.
constexpr qsizetype kMaxHead = 64 * 1024;
constexpr qsizetype kMaxChunkLine = 1024;

// Reads a reply as it arrives: the head, then a body delimited by its length, by chunks or by
// the end of the connection.
class ReplyReader {
public:
    explicit ReplyReader(qint64 maxBytes) : m_maxBytes(maxBytes) {}

    enum class Step { more, done, failed, tooLarge };

    // Takes the next bytes, split anywhere, and answers whether the reply is complete. Bytes that
    // came along with the end of the head stay in the buffer and are read as body in the same
    // call.
    Step feed(const QByteArray &bytes) {
        m_buffer += bytes;
        if (!m_headRead) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return m_buffer.size() > kMaxHead ? Step::failed : Step::more;
            if (!readHead(m_buffer.left(end)))
                return Step::failed;
            m_buffer.remove(0, end + 4);
            m_headRead = true;
            // These replies have no body to wait for, and the peer may keep the connection open
            // after them. An interim 1xx status is refused, since it is not the final answer.
            if (m_status / 100 == 1 || m_status == 204 || m_status == 304 || m_length == 0)
                return m_status / 100 == 1 ? Step::failed : Step::done;
            // A declared length over the limit ends the exchange now, without receiving the body
            // first.
            if (m_length > m_maxBytes)
                return Step::tooLarge;
        }
        return m_chunked ? readChunks() : readPlain();
    }

    // The peer closed the connection: a body delimited by the close is whole.
    Step closed() const { return m_headRead && !m_chunked && m_length < 0 ? Step::done : Step::failed; }

    int status() const { return m_status; }
    QByteArray takeBody() { return std::move(m_body); }

private:
    // Splits at "\n" and lets trimmed() drop the "\r". "HTTP/1.1 200 OK" splits at the blanks, so
    // element 1 gives the status 200. Lines without a name before a colon are skipped; a bad
    // status line or an unreadable or negative length refuses the reply.
    bool readHead(const QByteArray &head) {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1."))
            return false;
        bool ok = false;
        m_status = statusLine[1].toInt(&ok);
        if (!ok || m_status < 100 || m_status > 999)
            return false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            // Chunks take precedence over a length when the body is read, whichever header comes
            // first.
            if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                m_chunked = true;
            } else if (name == "content-length") {
                m_length = value.toLongLong(&ok);
                if (!ok || m_length < 0)
                    return false;
            }
        }
        return true;
    }

    // Without a declared length (-1) this answers `more` until the connection closes, and `closed`
    // then judges the body whole. With one, bytes beyond it are dropped.
    Step readPlain() {
        m_body += std::exchange(m_buffer, {});
        if (m_body.size() > m_maxBytes)
            return Step::tooLarge;
        if (m_length >= 0 && m_body.size() >= m_length) {
            m_body.truncate(m_length);
            return Step::done;
        }
        return Step::more;
    }

    // Alternates between a size line (`m_chunkLeft` is 0) and the chunk after it. For
    // "5\r\nhello\r\n", `m_chunkLeft` becomes 7; if only "hel" has arrived, 3 bytes are taken and
    // 4 remain, and the later "lo\r\n" gives 2 bytes of data and 2 of line end.
    Step readChunks() {
        while (true) {
            if (m_chunkLeft == 0) {
                const qsizetype end = m_buffer.indexOf("\r\n");
                if (end < 0)
                    return m_buffer.size() > kMaxChunkLine ? Step::failed : Step::more;
                bool ok = false;
                // The size is hexadecimal and an extension after ";" is ignored: "1a;x=1" is 26
                // bytes.
                const qint64 size = m_buffer.left(end).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0)
                    return Step::failed;
                m_buffer.remove(0, end + 2);
                if (size == 0)
                    return Step::done;  // trailers, if any, are not read
                if (size > m_maxBytes - m_body.size())  // written so that a huge size cannot overflow
                    return Step::tooLarge;
                m_chunkLeft = size + 2;  // the chunk and its line end
            }
            const qint64 take = qMin<qint64>(m_chunkLeft, m_buffer.size());
            if (take == 0)
                return Step::more;
            // The last two bytes counted in `m_chunkLeft` are the line end and stay out of the
            // body. With 1 byte left this is -1, so nothing is appended.
            const qint64 data = qMin<qint64>(take, m_chunkLeft - 2);
            if (data > 0)
                m_body += m_buffer.left(data);
            m_buffer.remove(0, take);
            m_chunkLeft -= take;
        }
    }

    qint64 m_maxBytes;
    QByteArray m_buffer;
    QByteArray m_body;
    bool m_headRead = false;
    bool m_chunked = false;
    int m_status = 0;
    qint64 m_length = -1;
    qint64 m_chunkLeft = 0;
};

// The state of one exchange, held jointly by the coroutine and the socket's handlers.
struct Run {
    explicit Run(qint64 maxBytes) : reader(maxBytes) {}
    ReplyReader reader;
    BareHttpReply reply;
    bool finished = false;
    TaskDoneSignal signal;

    // The first ending wins: later ones emit nothing, so the waiting coroutine is resumed once.
    void finish() {
        if (std::exchange(finished, true))
            return;
        Q_EMIT signal.done();
    }
    // Only `done` fills in the status, so an empty status tells the caller that no whole reply
    // arrived.
    void follow(ReplyReader::Step step) {
        switch (step) {
        case ReplyReader::Step::more: return;
        case ReplyReader::Step::done:
            reply.status = reader.status();
            reply.body = reader.takeBody();
            break;
        case ReplyReader::Step::tooLarge: reply.tooLarge = true; break;
        case ReplyReader::Step::failed: break;  // a reply that is not HTTP: the error as it stands
        }
        finish();
    }
};

// Builds the request line and the one header. An address with no path asks for "/", an IPv6 host
// gets its brackets back ("::1" becomes "[::1]"), and the port is named only when the address
// states one.
QByteArray requestHead(const QUrl &url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

}  // namespace

QCoro::Task<BareHttpReply> bareHttpGet(QUrl url, std::chrono::milliseconds deadline, qint64 maxBytes, QObject *owner) {
    const bool tls = url.scheme() == QLatin1String("https");
    // Everything that resumes this coroutine is connected through the socket. A plain address
    // gets a plain socket: a TLS one loads the TLS library (megabytes, and the certificate store).
    QSslSocket *const secure = tls ? new QSslSocket(owner) : nullptr;
    QTcpSocket *const s = tls ? secure : new QTcpSocket(owner);
    const QPointer<QTcpSocket> alive(s);
    const auto run = std::make_shared<Run>(maxBytes);
    const QByteArray head = requestHead(url);

    const auto send = [s, head] { s->write(head); };
    if (secure) {
        // The request may go out only after the handshake, so TLS waits for `encrypted` rather
        // than `connected`.
        QObject::connect(secure, &QSslSocket::encrypted, s, send);
        // Only noted here: as the errors are not ignored, Qt fails the handshake and
        // `errorOccurred` ends the run.
        QObject::connect(secure, &QSslSocket::sslErrors, s, [run] { run->reply.badCertificate = true; });
    } else {
        QObject::connect(s, &QAbstractSocket::connected, s, send);
    }
    QObject::connect(s, &QIODevice::readyRead, s, [s, run] {
        if (!run->finished)
            run->follow(run->reader.feed(s->readAll()));
    });
    QObject::connect(s, &QAbstractSocket::errorOccurred, s, [run](QAbstractSocket::SocketError error) {
        // A close ends a body that runs to it; `disconnected` judges that.
        if (run->finished || error == QAbstractSocket::RemoteHostClosedError)
            return;
        run->reply.socketError = error;
        run->finish();
    });
    QObject::connect(s, &QAbstractSocket::disconnected, s, [s, run] {
        if (run->finished)
            return;
        // Bytes still unread at the close may complete the reply, so they are fed before the close
        // is judged.
        run->follow(run->reader.feed(s->readAll()));
        if (run->finished)
            return;
        // Set before the judgement, so a body ended by the close succeeds with this error still in
        // place. The status, not `socketError`, tells success.
        run->reply.socketError = QAbstractSocket::RemoteHostClosedError;
        run->follow(run->reader.closed());
    });
    // The deadline covers connecting, the handshake and the reply together. With the socket as
    // context, the timer does not fire after the socket is gone.
    QTimer::singleShot(deadline, s, [run] {
        run->reply.timedOut = true;
        run->finish();
    });

    const quint16 port = quint16(url.port(tls ? 443 : 80));
    if (secure)
        secure->connectToHostEncrypted(url.host(), port);
    else
        s->connectToHost(url.host(), port);
    // A run that already finished has emitted its signal, and waiting for it now would never end.
    if (!run->finished)
        co_await qCoro(&run->signal, &TaskDoneSignal::done);
    // The owner may have deleted the socket in the meantime. abort() drops the connection at once,
    // and the finished run ignores any `disconnected` it causes.
    if (alive) {
        alive->abort();
        alive->deleteLater();
    }
    co_return run->reply;
}
