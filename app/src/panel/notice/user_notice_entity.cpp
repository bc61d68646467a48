/*
 * Turns the panel's JSON list of notices into UserNoticeEntity records. userNoticeFromJson checks
 * the shape of the list and of each element before handing the element to fromJson, while
 * jsonTable ties the JSON keys to the record's members.
 */
#include "panel/notice/user_notice_entity.h"

#include "core/utils/format_error.h"

const json_record::Table<UserNoticeEntity> &UserNoticeEntity::jsonTable() {
    using N = UserNoticeEntity;
    // Built on the first call and shared afterwards; the language makes that first construction
    // thread-safe.
    static const json_record::Table<N> table{
        {"id", "id", &N::id},
        {"title", "title", &N::title},
        {"content", "content", &N::content},
        {"show", "show", &N::show},
        {"img_url", "imgUrl", &N::imgUrl},
        {"tags", "tags", &N::tags},
        {"created_at", "createdAt", &N::createdAt},
        {"updated_at", "updatedAt", &N::updatedAt},
    };
    return table;
}

QList<UserNoticeEntity> userNoticeFromJson(const nlohmann::json &list) {
    if (!list.is_array())
        throw FormatError("the panel's notices must be a list");
    QList<UserNoticeEntity> notices;
    notices.reserve(qsizetype(list.size()));
    for (const nlohmann::json &element : list) {
        // One element of the wrong type discards the whole list, including the notices already
        // read.
        if (!element.is_object())
            throw FormatError("the panel's notices must be a list of objects");
        notices << UserNoticeEntity::fromJson(element);
    }
    return notices;
}
