/*
 * Computes order texts and colours for QML and keeps the order list as a model. OrderFormat's
 * methods first narrow a loose QVariant through integerOf or stateOf and fall back to a fixed text
 * or colour when it doesn't fit, so bindings get a string either way. OrderListModel keeps the
 * maps it is given and picks out fields only when data is called.
 */
#include "features/panel/order/order_views.h"

#include "features/panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

namespace {

const Translations *currentTranslations() {
    AppContainer *root = AppContainer::root();
    // Null without a root container; the text methods then give "--".
    return root ? &root->get<TranslationsProvider>().translations() : nullptr;
}

std::optional<qint64> integerOf(const QVariant &value) {
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // The null test matters because a null variant could otherwise pass as 0, which is a real
    // status code.
    return value.isValid() && !value.isNull() && ok ? std::optional<qint64>(number) : std::nullopt;
}

// A missing status and an unknown code both end as no state, so callers need a single fallback.
std::optional<OrderStateEnum> stateOf(const QVariant &status) {
    const std::optional<qint64> code = integerOf(status);
    if (!code)
        return std::nullopt;
    const Result<OrderStateEnum, OrderFailure> state = order_state::getByType(*code);
    return state ? std::optional<OrderStateEnum>(*state) : std::nullopt;
}

// The role numbers: "order" first, then the record's fields in table order.
constexpr int kOrderRole = Qt::UserRole + 1;

}  // namespace

QString OrderFormat::periodName(const QVariant &period, const QString &) {
    const Translations *t = currentTranslations();
    if (!t || period.isNull() || !period.isValid())
        return kMissing;
    const Result<QString, PlanFailure> name = panel_format::getPackageCycleNameTranslation(period.toString(), *t);
    return name ? *name : kMissing;
}

QString OrderFormat::date(const QVariant &seconds, const QString &) {
    const Translations *t = currentTranslations();
    const std::optional<qint64> value = integerOf(seconds);
    if (!t || !value)
        return kMissing;
    return panel_format::orderDateFormat(t->text(QT_TRID_NOOP("v2b.orderDateLocale")), *value);
}

QString OrderFormat::stateText(const QVariant &status, const QString &) {
    const Translations *t = currentTranslations();
    const std::optional<OrderStateEnum> state = stateOf(status);
    return t && state ? panel_format::getOrderStateTranslation(*state, *t) : kMissing;
}

QString OrderFormat::stateTextColor(const QVariant &status) {
    const std::optional<OrderStateEnum> state = stateOf(status);
    // Colours are written with alpha first: an opaque grey here, and a fully transparent
    // background below.
    return state ? QString::fromLatin1(order_state::info(*state).textColor) : QStringLiteral("#FF757575");
}

QString OrderFormat::stateBackgroundColor(const QVariant &status) {
    const std::optional<OrderStateEnum> state = stateOf(status);
    return state ? QString::fromLatin1(order_state::info(*state).backgroundColor) : QStringLiteral("#00000000");
}

QString OrderFormat::packageData(const QVariant &period, const QVariant &gigabytes, const QString &locale) {
    const QString name = periodName(period, locale);
    const std::optional<qint64> amount = integerOf(gigabytes);
    // Each half falls back by itself: a missing amount gives "Monthly/--", a missing period "--"
    // before the traffic.
    return amount ? panel_format::packageCycleNameTraffic(name, *amount) : name + QStringLiteral("/") + kMissing;
}

// ---------------------------------------------------------------------------------------------

void OrderListModel::reset(const QVariantList &orders) {
    beginResetModel();
    m_orders = orders;
    endResetModel();
    // Sent after the reset has ended, so a handler reading the model sees the new rows.
    Q_EMIT countChanged();
}

void OrderListModel::replace(int row, const QVariantMap &order) {
    if (row < 0 || row >= m_orders.size())
        return;
    m_orders[row] = order;
    // Naming no roles marks all of them as changed. The row count stays the same, so countChanged
    // is not sent and the view keeps its other rows.
    Q_EMIT dataChanged(index(row), index(row));
}

QVariantMap OrderListModel::get(int row) const {
    return row >= 0 && row < m_orders.size() ? m_orders[row].toMap() : QVariantMap();
}

int OrderListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_orders.size()); }

QVariant OrderListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_orders.size())
        return {};
    const QVariantMap order = m_orders[index.row()].toMap();
    if (role == kOrderRole)
        return order;
    const auto &table = UserOrderEntity::jsonTable();
    // Qt::UserRole + 1 is the whole order, so fields start at + 2: role Qt::UserRole + 4 is field
    // 2.
    const int field = role - kOrderRole - 1;
    if (field < 0 || field >= int(table.size()))
        return {};
    // Values are looked up by the field's key while roleNames publishes its name, so the maps
    // given to reset and replace must use the keys.
    return order.value(QString::fromLatin1(table[size_t(field)].key));
}

QHash<int, QByteArray> OrderListModel::roleNames() const {
    QHash<int, QByteArray> roles{{kOrderRole, "order"}};
    const auto &table = UserOrderEntity::jsonTable();
    // The numbering must mirror the subtraction in data, or roles would show a neighbouring field.
    for (size_t i = 0; i < table.size(); ++i)
        roles.insert(kOrderRole + 1 + int(i), QByteArray(table[i].name));
    return roles;
}

#include "moc_order_views.cpp"
