/*
 * Converts one statistics message between JSON and a struct of six counters, and renders it as
 * text. Reading and writing use the same hyphenated keys, so a key changed in one direction must
 * be changed in the other.
 */
#include "core/singbox/model/singbox_stats.h"

#include "core/utils/value_text.h"
#include "core/utils/json_read.h"

SingboxStats SingboxStats::fromJson(const nlohmann::json &json) {
    json_read::object(json, "statistics");
    // The initialisation is positional: the reads must follow the order in which the struct
    // declares its fields. All six share one type, so a swapped pair would compile and silently
    // exchange two figures.
    return SingboxStats{json_read::integer(json, "connections-in"), json_read::integer(json, "connections-out"),
                        json_read::integer(json, "uplink"),         json_read::integer(json, "downlink"),
                        json_read::integer(json, "uplink-total"),   json_read::integer(json, "downlink-total")};
}

nlohmann::ordered_json SingboxStats::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["connections-in"] = connectionsIn;
    j["connections-out"] = connectionsOut;
    j["uplink"] = uplink;
    j["downlink"] = downlink;
    j["uplink-total"] = uplinkTotal;
    j["downlink-total"] = downlinkTotal;
    return j;
}

QString SingboxStats::toString() const {
    return FieldsText(QStringLiteral("SingboxStats"))
        .add("connectionsIn", connectionsIn)
        .add("connectionsOut", connectionsOut)
        .add("uplink", uplink)
        .add("downlink", downlink)
        .add("uplinkTotal", uplinkTotal)
        .add("downlinkTotal", downlinkTotal)
        .text();
}
