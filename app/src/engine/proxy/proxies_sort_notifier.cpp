/*
 * Holds the chosen member order, loads it from the preferences at construction and stores changes
 * by name. Views pass a name to updateByName(), which goes through update(); its changed() signal
 * is what makes ProxiesOverviewNotifier rebuild its list.
 */
#include "engine/proxy/proxies_sort_notifier.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/haptic/haptic_service.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "engine/connection/connection_notifier.h"
#include "engine/connection/service_running.h"
#include "engine/proxy/proxy_repository.h"

using namespace std::chrono_literals;

namespace {
PreferencesEntry<ProxiesSort, QString> sortEntry(PreferencesStore *store) {
    return PreferencesEntry<ProxiesSort, QString>(
        store, ProxiesSortNotifier::key, ProxiesSort::delay,
        [](const QString &name) {
            // The ProxiesSort{} argument has no meaning as a value; it selects the overload for
            // this enum.
            const auto value = memberByName(name, ProxiesSort{});
            // An unknown stored name is reported by throwing, with at most 64 characters of it in
            // the message.
            if (!value)
                throw std::runtime_error(QStringLiteral("no sort order named \"%1\"").arg(name.left(64)).toStdString());
            return *value;
        },
        [](const ProxiesSort &value) { return memberName(value); });
}

}  // namespace

ProxiesSortNotifier::ProxiesSortNotifier(PreferencesStore *store, const Translations *t, QObject *parent)
    : QObject(parent), m_entry(sortEntry(store)), m_value(m_entry.read()), m_translations(t) {
    log().info(QStringLiteral("sort proxies by: [%1]").arg(memberName(m_value)));
}

std::unique_ptr<ProxiesSortNotifier> ProxiesSortNotifier::create(AppContainer &c) {
    return std::make_unique<ProxiesSortNotifier>(&c.get<PreferencesStore>(), &c.get<TranslationsProvider>().translations());
}

// The QML engine's factory; it asks the container instead of constructing a notifier of its own.
ProxiesSortNotifier *ProxiesSortNotifier::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<ProxiesSortNotifier>();
}

QVariantList ProxiesSortNotifier::options() const {
    QVariantList list;
    const Translations *t = m_translations;
    for (ProxiesSort value : proxiesSortValues())
        list.append(QVariantMap{{QStringLiteral("name"), memberName(value)},
                                {QStringLiteral("label"), t ? present(value, *t) : memberName(value)}});
    return list;
}

bool ProxiesSortNotifier::update(ProxiesSort value) {
    // An unchanged order emits nothing, which spares listeners a rebuild, but it is still written
    // below.
    if (value != m_value) {
        m_value = value;
        Q_EMIT changed();
    }
    // A failed write does not undo the change: the new order stays in force in memory and the
    // caller gets false.
    return m_entry.write(value);
}

bool ProxiesSortNotifier::updateByName(const QString &name) {
    const auto value = memberByName(name, ProxiesSort{});
    // An unknown name answers false and leaves the order as it is.
    return value && update(*value);
}

#include "moc_proxies_sort_notifier.cpp"
