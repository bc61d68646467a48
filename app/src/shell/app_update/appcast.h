#pragma once

#include "core/utils/result.h"

#include <QByteArray>
#include <QString>
#include <QVersionNumber>

// One release offered by the update feed.
struct AppcastItem {
    // Release notes longer than this many UTF-16 units are cut (on a character boundary) when
    // the feed is read: the alert lays them out on the window's thread.
    static constexpr qsizetype kMaxReleaseNotes = 4096;

    QString version;  // the feed's text
    QVersionNumber number;
    QString url;           // the enclosure's address
    QString releaseNotes;  // the item's description, at most kMaxReleaseNotes, "…" where cut
};

// Reads an RSS appcast and answers its newest release: the item whose version (an element
// or an enclosure attribute named "version", in any namespace) is the greatest. Items
// without a readable version are passed over; a feed with none, with a DOCTYPE, or that is
// not well-formed XML answers the reason. Versions are one to four dot-separated numbers of
// at most nine digits each.
Result<AppcastItem, QString> readAppcast(const QByteArray &feed);
std::optional<QVersionNumber> parseFeedVersion(const QString &text);
