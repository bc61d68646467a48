#pragma once

#include "core/utils/json_record.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

// One notice the panel publishes to its users ("/api/v1/user/notice/fetch"). The body is
// HTML from the panel: it is shown only through notice_html, never as it came.
struct UserNoticeEntity : json_record::ValueTableRecord<UserNoticeEntity> {
    std::optional<qint64> id;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<qint64> show;  // the panel's visibility flag: every notice received is shown
    std::optional<QString> imgUrl;
    std::optional<QStringList> tags;
    std::optional<qint64> createdAt;  // Unix seconds
    std::optional<qint64> updatedAt;

    static constexpr const char *typeName = "UserNoticeEntity";
    static const json_record::Table<UserNoticeEntity> &jsonTable();
    bool operator==(const UserNoticeEntity &) const = default;
};

// The panel's list, in its order; throws FormatError when it is not a list of notice objects.
QList<UserNoticeEntity> userNoticeFromJson(const nlohmann::json &list);
