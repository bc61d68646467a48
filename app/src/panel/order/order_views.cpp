/*
 * Converts loosely typed QML values into display texts and colours. Values are first narrowed by
 * integerOf or stateOf, and whatever is missing or unreadable takes a fallback instead of raising
 * an error. Texts need the translations, which are held as a pointer that must outlive the object;
 * the colours are static and work without them.
 */
#include "panel/order/order_views.h"

#include "panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

namespace {

// The validity and null checks matter because a typed null variant converts to 0 with ok set, and
// 0 is the code of an unpaid order.
std::optional<qint64> integerOf(const QVariant &value) {
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return value.isValid() && !value.isNull() && ok ? std::optional<qint64>(number) : std::nullopt;
}

// A code without a state, such as 9, is treated like a missing one; the lookup's error is dropped.
std::optional<OrderStateEnum> stateOf(const QVariant &status) {
    const std::optional<qint64> code = integerOf(status);
    if (!code)
        return std::nullopt;
    const Result<OrderStateEnum, OrderFailure> state = order_state::getByType(*code);
    return state ? std::optional<OrderStateEnum>(*state) : std::nullopt;
}

}  // namespace

std::unique_ptr<OrderFormat> OrderFormat::create(AppContainer &c) {
    return std::make_unique<OrderFormat>(&c.get<TranslationsProvider>().translations());
}

// The QML engine calls this factory for the singleton, so bindings share the container's object
// rather than one the engine builds itself.
OrderFormat *OrderFormat::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<OrderFormat>(); }

QString OrderFormat::periodName(const QVariant &period, const QString &) const {
    const Translations *t = m_translations;
    if (!t || period.isNull() || !period.isValid())
        return kMissing;
    const Result<QString, PlanFailure> name = panel_format::getPackageCycleNameTranslation(period.toString(), *t);
    return name ? *name : kMissing;
}

QString OrderFormat::date(const QVariant &seconds, const QString &) const {
    const Translations *t = m_translations;
    const std::optional<qint64> value = integerOf(seconds);
    if (!t || !value)
        return kMissing;
    // The date locale is itself a translated text, so changing the language also changes the date
    // format.
    return panel_format::orderDateFormat(t->text(QT_TRID_NOOP("v2b.orderDateLocale")), *value);
}

QString OrderFormat::stateText(const QVariant &status, const QString &) const {
    const Translations *t = m_translations;
    const std::optional<OrderStateEnum> state = stateOf(status);
    return t && state ? panel_format::getOrderStateTranslation(*state, *t) : kMissing;
}

QString OrderFormat::stateTextColor(const QVariant &status) {
    const std::optional<OrderStateEnum> state = stateOf(status);
    // The fallback equals the cancelled state's text colour.
    return state ? QString::fromLatin1(order_state::info(*state).textColor) : QStringLiteral("#FF757575");
}

QString OrderFormat::stateBackgroundColor(const QVariant &status) {
    const std::optional<OrderStateEnum> state = stateOf(status);
    // The fallback has an alpha of 00, so the tag's fill is invisible.
    return state ? QString::fromLatin1(order_state::info(*state).backgroundColor) : QStringLiteral("#00000000");
}

QString OrderFormat::packageData(const QVariant &period, const QVariant &gigabytes, const QString &locale) const {
    const QString name = periodName(period, locale);
    const std::optional<qint64> amount = integerOf(gigabytes);
    if (amount)
        return panel_format::packageCycleNameTraffic(name, *amount);
    // Without traffic, "Monthly" becomes "Monthly/--", while a missing name stays a single "--"
    // rather than "--/--".
    return name == kMissing ? kMissing : name + QStringLiteral("/") + kMissing;
}

#include "moc_order_views.cpp"
