/*
 * Builds the client's error values and their texts. The constructor passes each message through
 * `stripUrlSecrets` before storing it, so `toString` and other readers of the message get only the
 * shortened URLs.
 */
#include "core/http_client/http_error.h"

#include <QRegularExpression>

HttpError::HttpError(Kind kind, std::optional<QString> message, std::optional<int> statusCode)
    : m_kind(kind), m_statusCode(statusCode) {
    if (message)
        m_message = stripUrlSecrets(*message);
}

// Gives, for example, `HttpError [badResponse] (404): the server answered 404 Not Found`; absent
// parts are left out.
QString HttpError::toString() const {
    QString text = QStringLiteral("HttpError [%1]").arg(memberName(m_kind));
    if (m_statusCode)
        text += QStringLiteral(" (%1)").arg(*m_statusCode);
    if (m_message)
        text += QStringLiteral(": ") + *m_message;
    return text;
}

QString HttpError::stripUrlSecrets(const QString &text) {
    // scheme://[userinfo@]host[:port][/path][?query][#fragment], up to white space, a quote or a bracket
    static const QRegularExpression url(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)([^\s"'<>()\[\]]*))"));
    QString out;
    qsizetype last = 0;
    auto it = url.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        QString rest = m.captured(2);
        // The query goes first, so that a slash or an at sign inside it is not mistaken for part
        // of the host section.
        const qsizetype cut = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (cut >= 0)
            rest.truncate(cut);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        // Searches backwards from the first slash, so a password containing an at sign is removed
        // whole: `u:p@ss@host/a` becomes `host/a`, while `host/a@b` stays unchanged.
        const qsizetype at = rest.lastIndexOf(QLatin1Char('@'), slash < 0 ? -1 : slash);
        if (at >= 0 && (slash < 0 || at < slash))
            rest.remove(0, at + 1);
        out += m.captured(1) + rest;
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

// There is no default branch, so a compiler can warn about a kind without a name; a value outside
// the enumeration gives an empty text.
QString memberName(HttpError::Kind kind) {
    switch (kind) {
    case HttpError::Kind::connectionTimeout: return QStringLiteral("connectionTimeout");
    case HttpError::Kind::sendTimeout: return QStringLiteral("sendTimeout");
    case HttpError::Kind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case HttpError::Kind::badCertificate: return QStringLiteral("badCertificate");
    case HttpError::Kind::badResponse: return QStringLiteral("badResponse");
    case HttpError::Kind::connectionError: return QStringLiteral("connectionError");
    case HttpError::Kind::cancel: return QStringLiteral("cancel");
    case HttpError::Kind::unknown: return QStringLiteral("unknown");
    }
    return {};
}
