#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QCoroTask>
#include <QUrl>
#include <chrono>
#include <optional>

// The outcome of one bare GET.
struct BareHttpReply {
    std::optional<int> status;  // nothing: no whole reply arrived
    QByteArray body;
    QAbstractSocket::SocketError socketError = QAbstractSocket::UnknownSocketError;
    bool timedOut = false;
    bool tooLarge = false;
    bool badCertificate = false;
};

// One GET of an http or https address that sends no header but "Host", whole or not at all
// within `deadline`, its body at most `maxBytes`; redirects are not followed. Qt's HTTP stack
// always adds its own "User-Agent", "Accept-Encoding" and "Accept-Language", so this one
// exchange is written by hand over a socket. The socket is `owner`'s: when the owner goes
// first, the exchange ends without an answer, and whoever awaits it is not resumed.
QCoro::Task<BareHttpReply> bareHttpGet(QUrl url, std::chrono::milliseconds deadline, qint64 maxBytes, QObject *owner);
