#pragma once

// Reading what the core hands back. Its texts reach log lines and failures only as
// excerpts of a bounded size, and its messages are JSON of a bounded depth that a reader
// turns into a value.

#include "core/utils/bounded_json.h"
#include "core/utils/format_error.h"
#include "core/utils/result.h"

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

// The most bytes of one core text that a log line or a failure carries.
inline constexpr qsizetype kCoreTextLimit = 4096;
// The deepest nesting of a core message that is read; deeper ones are refused unread (the
// readers and the text form of a value recurse once per level).
inline constexpr int kCoreMessageDepthLimit = 64;

// The text whole when its UTF-8 fits in kCoreTextLimit bytes; otherwise its first bytes,
// cut before a character, then "… [cut N bytes]". Bytes that are not UTF-8 read as U+FFFD.
QString coreTextExcerpt(QByteArrayView utf8);

// The message parsed as JSON and read by `read`; the parser's or the reader's error text,
// as an excerpt, when it does not read.
template <class T, class Read>
Result<T, QString> readJsonMessage(QByteArrayView message, const Read &read) {
    try {
        return read(parseBoundedJson(std::string_view(message.data(), size_t(message.size())), kCoreMessageDepthLimit));
    } catch (const nlohmann::json::exception &e) {
        return failure(coreTextExcerpt(e.what()));
    } catch (const FormatError &e) {
        return failure(coreTextExcerpt(e.what()));
    }
}
