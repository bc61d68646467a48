#pragma once

// The plain way to download, which the benchmarks hold the app against: wait for the end of
// the reply, then take its body.

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// One exchange: GET, POST or another method with its body; the reply body's size, or -1 on
// an error.
inline QCoro::Task<qint64> bareExchange(QNetworkAccessManager &manager, QNetworkRequest request,
                                        QByteArray method = "GET", QByteArray body = {}) {
    QNetworkReply *reply = method == "GET"    ? manager.get(request)
                           : method == "POST" ? manager.post(request, body)
                                              : manager.sendCustomRequest(request, method, body);
    co_await reply;
    const QByteArray answer = reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    co_return ok ? answer.size() : -1;
}

// The body's size, or -1 on an error.
inline QCoro::Task<qint64> bareDownload(QNetworkAccessManager &manager, QUrl url) {
    return bareExchange(manager, QNetworkRequest(url));
}
