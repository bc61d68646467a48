#pragma once

// The plain way to download, which the benchmarks hold the app against: wait for the end of
// the reply, then take its body.

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// The body's size, or -1 on an error.
inline QCoro::Task<qint64> bareDownload(QNetworkAccessManager &manager, QUrl url) {
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    co_await reply;
    const QByteArray body = reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    co_return ok ? body.size() : -1;
}
