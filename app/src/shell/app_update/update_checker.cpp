/*
 * Downloads the release feed, parses it and tells whether its newest entry beats the installed
 * version. Only a successful read replaces the stored entry, so after a failed one newerRelease
 * still judges by the earlier feed.
 */
#include "shell/app_update/update_checker.h"

#include "panel/http/bare_http_get.h"

#include <QPointer>

UpdateChecker::UpdateChecker(QUrl feed, QString installedVersion, QObject *exchangeOwner)
    : m_exchangeOwner(exchangeOwner ? exchangeOwner : this), m_feed(std::move(feed)), m_installed(std::move(installedVersion)) {}

QCoro::Task<Result<void, QString>> UpdateChecker::read() {
    // The checker may be destroyed while the download is awaited, so the address is copied and the
    // object is guarded before the coroutine suspends.
    const QPointer<UpdateChecker> self(this);
    const QUrl feed = m_feed;
    if (!feed.isValid() || (feed.scheme() != QLatin1String("http") && feed.scheme() != QLatin1String("https")))
        co_return failure(QStringLiteral("no update feed address"));
    QCoro::Task<BareHttpReply> fetching = bareHttpGet(feed, kDeadline, kMaxFeedBytes, m_exchangeOwner);
    const BareHttpReply reply = co_await std::move(fetching);
    if (!reply.status)
        co_return failure(reply.tooLarge ? QStringLiteral("the update feed is too large")
                          : reply.timedOut ? QStringLiteral("the update feed did not answer in time")
                                           : QStringLiteral("the update feed could not be fetched"));
    if (*reply.status != 200)
        co_return failure(QStringLiteral("the update feed answered %1").arg(*reply.status));
    Result<AppcastItem, QString> newest = readAppcast(reply.body);
    if (!newest)
        co_return failure(newest.error());
    // With the checker gone the entry is dropped, yet the caller still gets success.
    if (self)
        self->m_newest = std::move(*newest);
    co_return Result<void, QString>();
}

std::optional<AppcastItem> UpdateChecker::newerRelease() const {
    // The installed text is our own build's: read leniently ("1.2.0+5" is 1.2.0).
    const QVersionNumber installed = QVersionNumber::fromString(m_installed);
    // The comparison is strict: with 1.2.0 installed, an offered 1.2.0 gives nothing and 1.2.1 is
    // returned. Unreadable installed text gives nothing either.
    if (!m_newest || installed.isNull() || !(m_newest->number > installed))
        return std::nullopt;
    return m_newest;
}

#include "moc_update_checker.cpp"
