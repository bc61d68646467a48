/*
 * Converts single field values for the table-driven templates of the header, which pick an
 * overload by the member's type. An absent value keeps its meaning in each form: the word null in
 * text, JSON null when written, and a null QVariant for QML.
 */
#include "core/utils/json_record.h"

namespace json_record {

namespace {
const QString nullText = QStringLiteral("null");
}

QString valueText(const std::optional<qint64> &value) { return value ? QString::number(*value) : nullText; }
QString valueText(const std::optional<double> &value) {
    // The shortest text that reads back as the same number, with ".0" on whole numbers.
    return value ? QString::fromStdString(nlohmann::json(*value).dump()) : nullText;
}
// The text goes in without quotes, so the text form is for people to read, not for parsing back.
QString valueText(const std::optional<QString> &value) { return value ? *value : nullText; }
QString valueText(const std::optional<bool> &value) {
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : nullText;
}
QString valueText(const std::optional<QStringList> &value) {
    return value ? u'[' + value->join(QStringLiteral(", ")) + u']' : nullText;
}

nlohmann::ordered_json toJson(const std::optional<QString> &value) {
    return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
}
nlohmann::ordered_json toJson(const std::optional<QStringList> &value) {
    // The empty braces give JSON null, while array() below makes a present but empty list come out
    // as [].
    if (!value)
        return {};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &text : *value)
        list.push_back(text.toStdString());
    return list;
}

// Calls itself for elements and members, so the result nests as deeply as the JSON does.
QVariant qmlValue(const nlohmann::json &value) {
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return QVariant::fromValue(value.get<qint64>());
    // Kept unsigned, since values above the qint64 maximum would not fit the signed case.
    case nlohmann::json::value_t::number_unsigned:
        return QVariant::fromValue(value.get<quint64>());
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::array: {
        QVariantList list;
        for (const nlohmann::json &element : value)
            list << qmlValue(element);
        return list;
    }
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), qmlValue(it.value()));
        return map;
    }
    // Takes null and the kinds without a QML counterpart here, such as binary.
    default:
        return QVariant::fromValue(nullptr);
    }
}

}  // namespace json_record
