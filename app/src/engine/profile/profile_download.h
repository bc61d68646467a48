#pragma once

#include "core/http_client/app_http_client.h"
#include "core/utils/result.h"
#include "engine/profile/profile_failure.h"
#include "engine/profile/profile_parser.h"

#include <QCoroTask>
#include <QPointer>

// A subscription link someone has just downloaded: the file holding the body and the
// response's headers. The profile adder takes it in place of a download of its own.
struct DownloadedSubscription {
    QString path;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// The download step of adding or updating a subscription profile: the link into the
// profile's temporary file, and the subscription headers of the response, completed from the
// body's comment lines. The caller has the core check the file and removes it afterwards.
class ProfileDownloader {
public:
    explicit ProfileDownloader(AppHttpClient &client) : m_client(&client) {}

    // Downloads the link with surrounding blanks removed. A transport error, an error status,
    // a cancellation or a body that has to be read and is not UTF-8 text is the unexpected
    // failure, and leaves no temporary file.
    QCoro::Task<Result<SubscriptionHeaders, ProfileFailure>> download(QString url, QString tempPath,
                                                                     QPointer<HttpCancelToken> cancelToken = {});

    // The subscription headers of a download made elsewhere, completed from its body (read
    // off the UI thread). The file is left as it is.
    static QCoro::Task<Result<SubscriptionHeaders, ProfileFailure>> headersOf(DownloadedSubscription downloaded);

private:
    AppHttpClient *m_client;
};
