#pragma once

// Reading what the core hands back: its texts must be strict UTF-8, and its messages JSON
// that a reader turns into a value.

#include "core/utils/format_error.h"
#include "core/utils/result.h"

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Nothing when the bytes are not valid UTF-8.
std::optional<QString> strictUtf8(QByteArrayView bytes);

// The message parsed as JSON and read by `read`; the parser's or the reader's error text
// when it does not read.
template <class T, class Read>
Result<T, QString> readJsonMessage(const QString &text, const Read &read) {
    try {
        return read(nlohmann::json::parse(text.toStdString()));
    } catch (const nlohmann::json::exception &e) {
        return failure(QString::fromUtf8(e.what()));
    } catch (const FormatError &e) {
        return failure(QString::fromUtf8(e.what()));
    }
}
