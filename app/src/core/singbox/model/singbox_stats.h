#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>

// One statistics update of the core: connection counts, current rates (bytes per second)
// and totals (bytes).
struct SingboxStats {
    qint64 connectionsIn = 0;
    qint64 connectionsOut = 0;
    qint64 uplink = 0;
    qint64 downlink = 0;
    qint64 uplinkTotal = 0;
    qint64 downlinkTotal = 0;

    // Each of the six keys must hold a number; throws FormatError otherwise.
    static SingboxStats fromJson(const nlohmann::json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;
    bool operator==(const SingboxStats &) const = default;
};
