/*
 * Fetches a subscription into the caller's temporary file and returns its headers, reading the
 * file back only when the response headers alone do not suffice. On success the file stays in
 * place for the caller; each failure returned here removes it first.
 */
#include "features/profile/profile_download.h"

#include <QFile>

QCoro::Task<Result<SubscriptionHeaders, ProfileFailure>> ProfileDownloader::download(QString url, QString tempPath,
                                                                                    QPointer<HttpCancelToken> cancelToken) {
    const auto response = co_await m_client->download(QUrl(url.trimmed()), tempPath, cancelToken);
    if (!response) {
        QFile::remove(tempPath);
        co_return failure(ProfileFailure::unexpected(ErrorObject(response.error())));
    }
    SubscriptionHeaders headers = SubscriptionHeaderReader::fromResponse(response->headers);
    if (!SubscriptionHeaderReader::needsBody(headers))
        co_return headers;
    // The body is bounded by the client's size cap.
    QFile file(tempPath);
    if (!file.open(QIODevice::ReadOnly)) {
        QFile::remove(tempPath);
        co_return failure(ProfileFailure::unexpected(QStringLiteral("the download cannot be read: ") + file.errorString()));
    }
    auto populated = SubscriptionHeaderReader::populateHeaders(std::move(headers), file.readAll());
    // Closed before the removal below, because Windows refuses to delete a file that is still
    // open.
    file.close();
    if (!populated)
        QFile::remove(tempPath);
    co_return populated;
}
