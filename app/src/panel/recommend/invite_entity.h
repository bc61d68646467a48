#pragma once

#include "core/utils/json_record.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The invitation overview ("/api/v1/user/invite/fetch"): the user's codes in the panel's
// order and the programme's figures. `stat` positions: 0 registered invitees, 2 commission
// pending (fen), 3 the user's commission rate (percent), 4 commission available (fen).
struct UserInviteInfoListEntity : json_record::ValueTableRecord<UserInviteInfoListEntity> {
    // One invitation code; every field may be missing.
    struct Code : json_record::ValueTableRecord<Code> {
        std::optional<qint64> id;
        std::optional<qint64> userId;
        std::optional<QString> code;
        std::optional<qint64> status;
        std::optional<qint64> pv;
        std::optional<qint64> createdAt;  // Unix seconds
        std::optional<qint64> updatedAt;

        static constexpr const char *typeName = "Code";
        static const json_record::Table<Code> &jsonTable();
        bool operator==(const Code &) const = default;
    };

    std::optional<QList<Code>> codes;
    // Read leniently: a figure that is no number reads 0, a list of another kind is missing;
    // fractions are cut, except the pending commission, which is rounded to the fen.
    std::optional<QList<qint64>> stat;

    // The figure at `position`; 0 when missing.
    qint64 statAt(int position) const;

    static constexpr int kRegistrations = 0;
    static constexpr int kPending = 2;
    static constexpr int kRate = 3;
    static constexpr int kAvailable = 4;

    static constexpr const char *typeName = "UserInviteInfoListEntity";
    static const json_record::Table<UserInviteInfoListEntity> &jsonTable();
    bool operator==(const UserInviteInfoListEntity &) const = default;
};

// One commission record (an element of "/api/v1/user/invite/details"); amounts in fen.
struct InviteDetailEntity : json_record::ValueTableRecord<InviteDetailEntity> {
    std::optional<qint64> id;
    std::optional<QString> email;
    std::optional<qint64> orderAmount;
    std::optional<qint64> amount;
    std::optional<qint64> createdAt;  // Unix seconds

    static constexpr const char *typeName = "InviteDetailEntity";
    static const json_record::Table<InviteDetailEntity> &jsonTable();
    bool operator==(const InviteDetailEntity &) const = default;
};

// The records of a "data" list, element by element; throws FormatError when it is no list
// of records.
QList<InviteDetailEntity> inviteDetailFromJson(const nlohmann::json &data);
