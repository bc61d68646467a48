#include "core/singbox/model/singbox_outbound_group.h"

#include "core/utils/value_text.h"
#include "core/utils/json_read.h"

namespace {
// A text, null or absent; no match, null and absent give unknown.
ProxyType readType(const nlohmann::json &object) {
    const std::optional<QString> text = json_read::optionalText(object, "type");
    return text ? proxyTypeFromText(*text) : ProxyType::unknown;
}
}  // namespace

SingboxOutboundGroupItem SingboxOutboundGroupItem::fromJson(const nlohmann::json &json) {
    json_read::object(json, "a group item");
    return {json_read::text(json, "tag"), readType(json), json_read::integer(json, "url-test-delay")};
}

nlohmann::ordered_json SingboxOutboundGroupItem::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["tag"] = tag.toStdString();
    j["type"] = memberName(type).toStdString();
    j["url-test-delay"] = urlTestDelay;
    return j;
}

QString SingboxOutboundGroupItem::toString() const {
    return FieldsText(QStringLiteral("SingboxOutboundGroupItem"))
        .add("tag", tag)
        .add("type", textForm(type))
        .add("urlTestDelay", urlTestDelay)
        .text();
}

SingboxOutboundGroup SingboxOutboundGroup::fromJson(const nlohmann::json &json) {
    json_read::object(json, "a group");
    SingboxOutboundGroup group{json_read::text(json, "tag"), readType(json), json_read::text(json, "selected"), {}};
    auto items = json.find("items");
    if (items != json.end() && !items->is_null()) {
        if (!items->is_array())
            throw FormatError("\"items\" must be a list or null");
        for (const auto &item : *items)
            group.items << SingboxOutboundGroupItem::fromJson(item);
    }
    return group;
}

QList<SingboxOutboundGroup> SingboxOutboundGroup::listFromJson(const nlohmann::json &json) {
    if (!json.is_array())
        throw FormatError("the groups must be a list");
    QList<SingboxOutboundGroup> groups;
    for (const auto &group : json)
        groups << fromJson(group);
    return groups;
}

nlohmann::ordered_json SingboxOutboundGroup::toJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &item : items)
        list.push_back(item.toJson());
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["tag"] = tag.toStdString();
    j["type"] = memberName(type).toStdString();
    j["selected"] = selected.toStdString();
    j["items"] = std::move(list);
    return j;
}

QString SingboxOutboundGroup::toString() const {
    QStringList itemTexts;
    for (const auto &item : items)
        itemTexts << item.toString();
    return FieldsText(QStringLiteral("SingboxOutboundGroup"))
        .add("tag", tag)
        .add("type", textForm(type))
        .add("selected", selected)
        .add("items", u'[' + itemTexts.join(QStringLiteral(", ")) + u']')
        .text();
}
