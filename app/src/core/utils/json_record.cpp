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
    if (!value)
        return {};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &text : *value)
        list.push_back(text.toStdString());
    return list;
}

}  // namespace json_record
