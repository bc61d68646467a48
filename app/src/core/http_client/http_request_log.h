#pragma once

// The request log of an HTTP client made with `debug`: one block per request, response and
// failure, each line at most 90 characters. Addresses are written without user information
// and query, an authorization header without its value, and bodies by size only (they may
// hold a profile's credentials).

#include "core/http_client/http_error.h"
#include "core/logger/logger.h"

#include <QNetworkReply>
#include <QNetworkRequest>

struct HttpResponseHead;

class HttpRequestLog {
    VARCEL_INFRA_LOGGER(HttpRequestLog)
public:
    static constexpr int kWidth = 90;

    // `options`: the request's settings as name and value (time-out, route, limits).
    static void request(const QNetworkRequest &request, const QList<QPair<QString, QString>> &options);
    static void response(const HttpResponseHead &response, qint64 bodyBytes);
    static void failure(const QUrl &url, const HttpError &error, const QList<QNetworkReply::RawHeaderPair> &headers);

    // The lines of a block: a title bar, the lines wrapped to the width, a closing bar.
    static QString block(const QString &title, const QStringList &lines);
    // "name: value", with the value hidden for headers that carry credentials.
    static QString headerLine(const QByteArray &name, const QByteArray &value);
};
