/*
 * Keeps the order states in one constant table and looks them up by enum member, panel code or
 * JSON name. A failed lookup by code or name comes back as an unexpected OrderFailure, not as an
 * exception.
 */
#include "panel/order/order_state.h"

#include "core/utils/format_error.h"

#include <QCoreApplication>
#include <QStringList>

namespace order_state {

// Rows must stay in the enum's declaration order, because info uses the member's value as the
// index: processing is 1 and reads the second row.
const std::array<OrderStateInfo, 5> &all() {
    using E = OrderStateEnum;
    static const std::array<OrderStateInfo, 5> members{{
        {E::unpaid, "unpaid", 0, "#20EF5350", "#FFEF5350", QT_TRID_NOOP("orderStatus.unpaid")},
        {E::processing, "processing", 1, "#5000A9FF", "#00A9FF", QT_TRID_NOOP("orderStatus.processing")},
        {E::cancelled, "cancelled", 2, "#f0D4F1F4", "#FF757575", QT_TRID_NOOP("orderStatus.cancelled")},
        {E::completed, "completed", 3, "#20009688", "#FF009688", QT_TRID_NOOP("orderStatus.completed")},
        {E::unknown, "unknown", 4, "#2005F29D", "#FF05F29D", QT_TRID_NOOP("orderStatus.unknown")},
    }};
    return members;
}

const OrderStateInfo &info(OrderStateEnum member) { return all()[std::size_t(member)]; }

// The code is compared as 64 bits, so 4294967297 fails instead of wrapping to 1.
Result<OrderStateEnum, OrderFailure> getByType(qint64 status) {
    for (const OrderStateInfo &member : all())
        if (member.type == status)
            return member.member;
    return failure(OrderFailure::unexpected(QStringLiteral("Bad state: no order state has the code %1").arg(status)));
}

Result<OrderStateEnum, OrderFailure> fromName(const QString &name) {
    // The names gathered here serve only the error message; matching is case-sensitive.
    QStringList names;
    for (const OrderStateInfo &member : all()) {
        if (name == QLatin1String(member.name))
            return member.member;
        names << QString::fromLatin1(member.name);
    }
    return failure(OrderFailure::unexpected(QString::fromStdString(FormatError::unsupported(name, names).what())));
}

}  // namespace order_state
