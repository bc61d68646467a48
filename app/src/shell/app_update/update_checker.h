#pragma once

#include "shell/app_update/appcast.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <optional>

// Reads the update feed and compares its newest release with the installed version. It keeps
// the last feed it read; `forget` drops it (a new language makes a new checker).
class UpdateChecker : public QObject {
    Q_OBJECT
    VARCEL_INFRA_LOGGER(UpdateChecker)
public:
    static constexpr qint64 kMaxFeedBytes = 2 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kDeadline{15000};

    // The feed's exchange belongs to `exchangeOwner` (the checker itself when none), so a
    // read still ends when a newer checker has taken this one's place.
    UpdateChecker(QUrl feed, QString installedVersion, QObject *exchangeOwner = nullptr);

    // Fetches and reads the feed; answers the reason when it could not.
    QCoro::Task<Result<void, QString>> read();
    bool hasFeed() const { return m_newest.has_value(); }
    void forget() { m_newest.reset(); }
    // The feed's newest release when it is newer than the installed version.
    std::optional<AppcastItem> newerRelease() const;
    const QString &installedVersion() const { return m_installed; }

private:
    QObject *m_exchangeOwner;
    QUrl m_feed;
    QString m_installed;
    std::optional<AppcastItem> m_newest;
};
