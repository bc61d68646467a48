/*
 * Ties the account's fields to their JSON keys in one table, which the inherited record code works
 * from. Two rows carry an extra rule: the telegram id is taken as text even when it comes as a
 * number, and the uuid is hidden in the text form.
 */
#include "panel/account/account_entity.h"

#include "core/utils/json_record.h"

const json_record::Table<AccountEntity> &AccountEntity::jsonTable() {
    using A = AccountEntity;
    // Built on the first call and shared by reference afterwards, so it must stay unchanged.
    static const json_record::Table<A> table{
        {"email", "email", &A::email},
        {"transfer_enable", "transfer_enable", &A::transferEnable},
        {"banned", "banned", &A::banned},
        {"remind_expire", "remind_expire", &A::remindExpire},
        {"remind_traffic", "remind_traffic", &A::remindTraffic},
        {"expired_at", "expired_at", &A::expiredAt},
        {"balance", "balance", &A::balance},
        {"commission_balance", "commission_balance", &A::commissionBalance},
        {"plan_id", "plan_id", &A::planId},
        {"discount", "discount", &A::discount},
        {"commission_rate", "commission_rate", &A::commissionRate},
        {"telegram_id", "telegram_id", &A::telegramId, json_record::numberAsText},
        {"uuid", "uuid", &A::uuid, json_record::redacted},
        {"avatar_url", "avatar_url", &A::avatarUrl},
    };
    return table;
}

