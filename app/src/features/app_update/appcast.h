#pragma once

#include "core/utils/result.h"

#include <QByteArray>
#include <QString>
#include <QVersionNumber>

// One release offered by the update feed.
struct AppcastItem {
    QString version;  // the feed's text
    QVersionNumber number;
    QString url;           // the enclosure's address
    QString releaseNotes;  // the item's description
};

// Reads an RSS appcast and answers its newest release: the item whose version (an element
// or an enclosure attribute named "version", in any namespace) is the greatest. Items
// without a readable version are passed over; a feed with none, with a DOCTYPE, or that is
// not well-formed XML answers the reason. Versions are one to four dot-separated numbers of
// at most nine digits each.
Result<AppcastItem, QString> readAppcast(const QByteArray &feed);
std::optional<QVersionNumber> parseFeedVersion(const QString &text);
