#pragma once

// The renderings of values in log lines and debug texts, kept in one place:
// a decoded value as compact JSON, a duration as H:MM:SS.ffffff, a date-time as
// yyyy-MM-dd HH:mm:ss.zzz, and the text form of a record, "Type(field: value, ...)".

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

// {"status":"Running"}; a value that cannot be written (bad UTF-8 inside) has its bytes replaced.
QString jsonValueText(const nlohmann::json &value);
QString jsonValueText(const nlohmann::ordered_json &value);

// 0:10:00.000000
QString durationText(std::chrono::microseconds duration);

// 2024-05-01 10:00:00.000 in the date-time's own clock, with a final "Z" for UTC.
QString dateTimeText(const QDateTime &value);

// Collects "name: value" pairs and closes them as "Type(a: 1, b: x)".
class FieldsText {
public:
    explicit FieldsText(QString type) : m_type(std::move(type)) {}

    FieldsText &add(const QString &name, const QString &value);
    FieldsText &add(const char *name, const QString &value) { return add(QString::fromLatin1(name), value); }
    FieldsText &add(const char *name, bool value) { return add(name, value ? QStringLiteral("true") : QStringLiteral("false")); }
    FieldsText &add(const char *name, qint64 value) { return add(name, QString::number(value)); }
    FieldsText &add(const char *name, int value) { return add(name, QString::number(value)); }
    FieldsText &add(const char *name, const std::optional<QString> &value) {
        return add(name, value ? *value : QStringLiteral("null"));
    }
    FieldsText &add(const char *name, const char *value) { return add(name, QString::fromUtf8(value)); }

    QString text() const;

private:
    QString m_type;
    QStringList m_fields;
};
