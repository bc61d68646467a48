#pragma once

#include "core/http_client/app_http_client.h"
#include "core/utils/result.h"
#include "features/profile/profile_failure.h"
#include "features/profile/profile_parser.h"

#include <QCoroTask>
#include <QPointer>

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

private:
    AppHttpClient *m_client;
};
