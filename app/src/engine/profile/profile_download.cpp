/*
 * Fetches a subscription into a temporary file and derives its subscription headers from the
 * response, reading the saved body only when those are incomplete. download hands its result to
 * headersOf, which also serves files fetched elsewhere; only download deletes the file on failure.
 */
#include "engine/profile/profile_download.h"

#include "core/async/background.h"

#include <QFile>

QCoro::Task<Result<SubscriptionHeaders, ProfileFailure>> ProfileDownloader::download(QString url, QString tempPath,
                                                                                    QPointer<HttpCancelToken> cancelToken) {
    const auto response = co_await m_client->download(QUrl(url.trimmed()), tempPath, cancelToken);
    if (!response) {
        // A failed transfer may have left part of a body behind.
        QFile::remove(tempPath);
        co_return failure(ProfileFailure::unexpected(ErrorObject(response.error())));
    }
    const DownloadedSubscription downloaded{tempPath, response->headers};
    auto headers = co_await headersOf(downloaded);
    // headersOf never deletes the file, so it is done here; on success the file stays for the
    // caller.
    if (!headers)
        QFile::remove(tempPath);
    co_return headers;
}

QCoro::Task<Result<SubscriptionHeaders, ProfileFailure>> ProfileDownloader::headersOf(DownloadedSubscription downloaded) {
    SubscriptionHeaders headers = SubscriptionHeaderReader::fromResponse(downloaded.headers);
    // When the headers suffice, the file is not even opened.
    if (!SubscriptionHeaderReader::needsBody(headers))
        co_return headers;
    using Outcome = Result<SubscriptionHeaders, ProfileFailure>;
    // The body is bounded by the client's size cap; reading and scanning it would hold up the window.
    std::function<Outcome()> complete = [headers = std::move(headers), path = downloaded.path]() -> Outcome {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return failure(ProfileFailure::unexpected(QStringLiteral("the download cannot be read: ") + file.errorString()));
        return SubscriptionHeaderReader::populateHeaders(headers, file.readAll());
    };
    // The task owns its copies of the headers and path, since it runs on another thread.
    co_return co_await inBackground(std::move(complete));
}
