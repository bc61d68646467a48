#pragma once

// The texts the panel screens show of panel values: money in fen, Unix times, price
// periods, order states, traffic and remaining time, and the display fields of the
// subscription record. Plain functions without state; texts in the language of the
// Translations passed in. What can fail answers a failure value and never throws.

#include "core/localization/translations.h"
#include "core/utils/result.h"
#include "panel/account/subscribe_entity.h"
#include "panel/order/order_state.h"
#include "panel/plan/plan_display.h"
#include "panel/plan/plan_pack_name.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace panel_format {

// ---- Money (fen in, yuan out: exactly two decimals, no symbol) ----

// x cut (not rounded) to two decimals, padded to two: 12.345 gives "12.34", 12.5 "12.50".
QString formatNum(double x);
// "0.00" when absent or 0; 2999 gives "29.99", -250 "-2.50". Computed on integers.
QString moneyFormat(std::optional<qint64> fen);
// As moneyFormat for a positive amount; "0.00" for 0 and below.
QString fenToYuan(qint64 fen);
// The money text of the plan's price of `period`; "0.00" when the plan has none.
QString packageCycleNamePrice(const UserPlanEntity &plan, const QString &period);

// ---- Dates (Unix seconds, shown in local time) ----

QDateTime timeToDataTime(qint64 seconds);
// The date by a pattern of "yyyy", "MM", "dd", "HH", "mm", "ss" in the named locale ("en_US").
QString formatDate(const QString &pattern, const QString &locale, const QDateTime &date);
QString orderDateFormat(const QString &locale, qint64 seconds,
                        const QString &pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss"));
// "yyyy-MM-dd".
QString defaultDateFormat(qint64 seconds);
QString expiredDate(qint64 seconds);
// Today at local midnight with its month moved by n; a day the target month lacks rolls over
// into the next month (31 January plus one month is 2 or 3 March).
QDateTime offsetMonth(int n);

// ---- Price periods ----

Result<QString, PlanFailure> getPackageCycleNameTranslation(const QString &period, const Translations &t);
// "Monthly/100GB".
QString packageCycleNameTraffic(const QString &cycleName, qint64 gigabytes);
// Fills cycleName and monthPriceText (the price per month, rounded half up on the exact
// amount; "0.00" for the one-time and reset packages). Fails when the period or the price
// is absent or the period unknown; the entry is then left unchanged.
Result<void, PlanFailure> changePackageCycle(PlanDetailEntity &entry, const Translations &t);
// The first price the plan has, month to one time (never the reset price, never a negative
// one); both fields absent when it has none.
PlanPackageModel planFirstPackage(const UserPlanEntity &plan, const Translations &t);

// ---- Order states ----

QString getOrderStateTranslation(OrderStateEnum state, const Translations &t);

// ---- Subscription display ----

// Fills the nine display fields of the record in place.
void updateSubscribeEntityProperties(SubscribeEntity &record, const Translations &t);
// True when expiredAt is present, not 0 and before now (whole seconds).
bool isExpiredSubscription(std::optional<qint64> expiredAt);
// True for a record without a plan or with an expired one.
bool isPlanExpired(const SubscribeEntity &record);

enum DurationUnit { days = 1, hours = 2, minutes = 3 };
struct RemainingTime {
    qint64 count;
    int unit;  // a DurationUnit
    bool operator==(const RemainingTime &) const = default;
};
// Whole days, else whole hours, else whole minutes left; {0, days} once passed.
RemainingTime calculateRemainingTime(qint64 expiredAt);
// usedTraffic = d, allTraffic = transferEnable, and their text "used/total".
void reloadTraffic(SubscribeEntity &record);
// "0" for absent or not above 0; else the figure in B, KB, MB, GB or TB with two decimals,
// the unit chosen before rounding: 1536 gives "1.50KB", 1048575 "1024.00KB".
QString bytesToHumanReadable(std::optional<double> bytes);
// "Hours" for 2, "Minutes" for 3, "Days" otherwise.
QString getDuration(int unit, const Translations &t);
// "Days Left" / "天后过期".
QString getDurationText(int unit, const Translations &t);
// used / total clamped to 0..1; 0 when used is negative or total not positive.
double calculateProgressRatio(double used, double total);

// ---- Other ----

// The text without the characters that change the direction of what follows them (embeddings,
// overrides, isolates and marks), so that a panel text cannot reorder what is shown after it.
QString withoutBidiControls(QString text);

// The text decoded as a JSON list; an empty list when absent, empty, not JSON or not a list.
nlohmann::json isJson(const std::optional<QString> &text);

}  // namespace panel_format
