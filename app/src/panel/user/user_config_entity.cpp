/*
 * Ties the JSON keys of the user's settings to the members that hold them, in the one table used
 * to read and write the record.
 */
#include "panel/user/user_config_entity.h"

#include "core/utils/json_record.h"

const json_record::Table<UserConfigEntity> &UserConfigEntity::jsonTable() {
    using U = UserConfigEntity;
    // Built on the first call and shared by reference afterwards. The three commission shares need
    // numberAsText because their members are texts while a panel may send numbers.
    static const json_record::Table<U> table{
        {"is_telegram", "isTelegram", &U::isTelegram},
        {"telegram_discuss_link", "telegramDiscussLink", &U::telegramDiscussLink},
        {"stripe_pk", "stripePk", &U::stripePk},
        {"withdraw_methods", "withdrawMethods", &U::withdrawMethods},
        {"withdraw_close", "withdrawClose", &U::withdrawClose},
        {"currency", "currency", &U::currency},
        {"currency_symbol", "currencySymbol", &U::currencySymbol},
        {"commission_distribution_enable", "commissionDistributionEnable", &U::commissionDistributionEnable},
        {"commission_distribution_l1", "commissionDistributionL1", &U::commissionDistributionL1, json_record::numberAsText},
        {"commission_distribution_l2", "commissionDistributionL2", &U::commissionDistributionL2, json_record::numberAsText},
        {"commission_distribution_l3", "commissionDistributionL3", &U::commissionDistributionL3, json_record::numberAsText},
    };
    return table;
}

