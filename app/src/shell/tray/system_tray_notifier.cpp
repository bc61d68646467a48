/*
 * Keeps a tray icon, its tool tip and its menu in step with the application, and acts on menu
 * clicks. Change signals set m_dirty, and one loop, runBuilds, calls buildOnce until no change is
 * pending; buildOnce installs the tray if needed, then pushes icon, tool tip and menu in turn.
 * Clicks come back as keys to onTrayMenuItemClick. Because a build can be suspended while the
 * object is deleted or destroy() is called, it checks for both before going on.
 */
#include "shell/tray/system_tray_notifier.h"

#include "shell/shell_routes.h"
#include "panel/panel_routes.h"
#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/router/app_router.h"
#include "engine/config_option/config_options.h"
#include "engine/connection/connection_notifier.h"
#include "core/session/auth_state_provider.h"
#include "shell/window/window_notifier.h"
#include "build_info.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace {

// A page entry's key is this prefix plus its location. The colon keeps it apart from the submenu's
// own key, "open", on which a click does nothing.
const QString kOpenPrefix = QStringLiteral("open:");

struct OpenEntry {
    const char *label;
    QString location;
};

// The pages the tray opens, in menu order.
const QList<OpenEntry> &openEntries() {
    // Built once, at the first call. The labels are translation ids, not text, so menu() can
    // translate them afresh after a language change.
    static const QList<OpenEntry> entries{
        {QT_TRID_NOOP("menu.home"), IndexRoute::location()},
        {QT_TRID_NOOP("menu.subscriptionStore"), SubscriptionPageRoute::location()},
        {QT_TRID_NOOP("menu.newsAndAnnouncements"), NoticePageRoute::location()},
        {QT_TRID_NOOP("userProfile.orders"), UserOrderPageRoute::location()},
    };
    return entries;
}

}  // namespace

SystemTrayNotifier::SystemTrayNotifier(SystemTray &tray, ConnectionNotifier &connection, ConfigOptions &options,
                                       TranslationsProvider &translations, const AuthStateProvider &auth,
                                       WindowNotifier &window, std::function<void(const QString &)> navigate,
                                       QObject *parent)
    : QObject(parent), m_tray(tray), m_connection(connection), m_options(options), m_translations(translations),
      m_auth(auth), m_window(window), m_navigate(std::move(navigate)) {
    connect(&m_connection, &ConnectionNotifier::changed, this, &SystemTrayNotifier::scheduleBuild);
    connect(&m_options.serviceMode, &PreferenceHolder::changed, this, &SystemTrayNotifier::scheduleBuild);
    connect(&m_translations, &TranslationsProvider::changed, this, &SystemTrayNotifier::scheduleBuild);
    // The first build does not wait for a change; first() waits for this one.
    scheduleBuild();
}

SystemTrayNotifier::~SystemTrayNotifier() { m_tray.removeListener(this); }

std::unique_ptr<SystemTrayNotifier> SystemTrayNotifier::create(AppContainer &c) {
    return std::make_unique<SystemTrayNotifier>(c.get<SystemTray>(), c.get<ConnectionNotifier>(), c.get<ConfigOptions>(),
                                                c.get<TranslationsProvider>(), c.get<AuthStateProvider>(),
                                                c.get<WindowNotifier>(),
                                                [&c](const QString &location) { c.get<AppRouter>().go(location); });
}

// Lightness runs from 0 to 255, so the limit is the middle: a window colour of #202020 has 32 and
// counts as dark.
bool SystemTrayNotifier::darkAppearance() {
    // Qt 6.4 cannot ask the platform for its colour scheme: a dark window colour means dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QString SystemTrayNotifier::trayIconPath(bool dark) {
    return dark ? QStringLiteral(":/assets/images/tray_icon.png") : QStringLiteral(":/assets/images/tray_icon_dark.png");
}

QCoro::Task<void> SystemTrayNotifier::first() {
    // Once the first run is over, built() comes again only after a further change, so waiting for
    // it then might never end.
    if (!m_firstDone)
        co_await qCoro(this, &SystemTrayNotifier::built);
    if (m_error)
        throw std::runtime_error(m_error->toStdString());
}

void SystemTrayNotifier::scheduleBuild() {
    if (m_destroyed)
        return;
    // Set even while a build runs: the loop reads it again after that build, so three changes
    // during one build cost a single extra pass.
    m_dirty = true;
    if (!m_building)
        runDetached(runBuilds(), QStringLiteral("system tray build"));
}

QCoro::Task<void> SystemTrayNotifier::runBuilds() {
    // Lives in the coroutine's frame, not in the object, so it can still be asked after an await
    // whether the object exists.
    QPointer<SystemTrayNotifier> self(this);
    m_building = true;
    while (m_dirty && !m_destroyed) {
        // Cleared before the build, not after it, so a change that arrives while buildOnce is
        // suspended is not lost.
        m_dirty = false;
        try {
            co_await buildOnce();
            if (!self)
                co_return;
            // A good build wipes the error of an earlier one, so first() does not throw it
            // afterwards.
            m_error.reset();
        } catch (const std::exception &e) {
            if (!self)
                co_return;
            // A failed build is not repeated by itself; the loop goes round again only if another
            // change has set m_dirty.
            m_error = QString::fromUtf8(e.what());
            log().warning(QStringLiteral("error building system tray"), *m_error);
        }
    }
    // No await lies between the last look at m_dirty and this line, so no change on this thread
    // can slip in between and go unbuilt.
    m_building = false;
    // Set before the signal, and after a failed build too, so that first() always has an end to
    // find.
    m_firstDone = true;
    Q_EMIT built();
}

QCoro::Task<void> SystemTrayNotifier::buildOnce() {
    QPointer<SystemTrayNotifier> self(this);
    if (!m_installed) {
        const bool installed = co_await m_tray.install();
        // self is tested first, because m_destroyed may be read only while the object exists.
        if (!self || m_destroyed)
            co_return;
        if (!installed) {
            // A missing host is a normal end, not an error: first() does not throw for it, and the
            // next change tries the installation again.
            m_noTrayHost = true;
            co_return;
        }
        m_installed = true;
        m_noTrayHost = false;
        m_tray.addListener(this);
    }
    // The appearance is read at each build only.
    QString icon = trayIconPath(darkAppearance());
    co_await m_tray.setIcon(std::move(icon), true);
    if (!self || m_destroyed)
        co_return;
    QString toolTip = QStringLiteral(VARCEL_APP_NAME);
    co_await m_tray.setToolTip(std::move(toolTip));
    if (!self || m_destroyed)
        co_return;
    log().debug(QStringLiteral("updating system tray"));
    QList<TrayMenuItem> items = menu();
    co_await m_tray.setContextMenu(std::move(items));
    if (!self || m_destroyed)
        co_return;
    // Reached only when icon, tool tip and menu have all gone through. A later build that fails
    // leaves it true; destroy() clears it.
    m_shown = true;
}

QList<TrayMenuItem> SystemTrayNotifier::menu() const {
    using Kind = ConnectionStatus::Kind;
    // Stands when the state has an error or no status is known yet, so the entry then offers to
    // connect.
    Kind status = Kind::disconnected;
    if (m_connection.state().hasError())
        log().warning(QStringLiteral("error getting connection status"), m_connection.state().errorMessage());
    else if (const auto current = m_connection.status())
        status = current->kind();

    const Translations &t = m_translations.translations();
    const char *label = QT_TRID_NOOP("tray.status.connect");
    if (status == Kind::connecting)
        label = QT_TRID_NOOP("tray.status.connecting");
    else if (status == Kind::connected)
        label = QT_TRID_NOOP("tray.status.disconnect");
    else if (status == Kind::disconnecting)
        label = QT_TRID_NOOP("tray.status.disconnecting");

    // Ticked only when connected, and disabled during both transitions: connecting gives an
    // unticked, disabled entry.
    TrayMenuItem connection{connectionKey, TrayMenuItem::Kind::check, t.text(label), status == Kind::connected,
                            status != Kind::connecting && status != Kind::disconnecting, {}};
    TrayMenuItem open{openKey, TrayMenuItem::Kind::submenu, t.text(QT_TRID_NOOP("tray.open")), false, true, {}};
    for (const OpenEntry &entry : openEntries())
        open.children << TrayMenuItem{kOpenPrefix + entry.location, TrayMenuItem::Kind::normal, t.text(entry.label), false, true, {}};
    TrayMenuItem separator{QStringLiteral("separator"), TrayMenuItem::Kind::separator, {}, false, false, {}};
    TrayMenuItem quit{quitKey, TrayMenuItem::Kind::normal, t.text(QT_TRID_NOOP("tray.quit")), false, true, {}};
    return {connection, open, separator, quit};
}

void SystemTrayNotifier::onTrayIconMouseDown() {
    if (!m_destroyed)
        m_tray.popUpContextMenu();
}

void SystemTrayNotifier::onTrayMenuItemClick(const QString &key) {
    // A click that was on its way while the application quits finds nothing to act on.
    if (m_destroyed || m_window.quitting())
        return;
    if (key == connectionKey) {
        runDetached(toggleConnection(), QStringLiteral("tray connection toggle"));
    } else if (key == quitKey) {
        m_window.quit();
    } else if (key.startsWith(kOpenPrefix)) {
        // The prefix has five characters, so "open:/index" leaves "/index".
        const QString location = key.mid(kOpenPrefix.size());
        for (const OpenEntry &entry : openEntries()) {
            // Only a location from the menu's own list gets through; an unknown one opens nothing.
            if (entry.location != location)
                continue;
            m_window.open(true);
            m_navigate(location);  // the router's redirect sends a signed-out user to sign in
        }
    }
}

QCoro::Task<void> SystemTrayNotifier::toggleConnection() {
    // A signed-out user's click is dropped without a message.
    if (!m_auth.isLoggedIn())
        co_return;
    // The layer delivers no click while the entry is disabled; one that raced the change is dropped.
    const auto status = m_connection.status();
    if (status && (status->kind() == ConnectionStatus::Kind::connecting ||
                   status->kind() == ConnectionStatus::Kind::disconnecting))
        co_return;
    co_await m_connection.toggleConnection();
}

void SystemTrayNotifier::destroy() {
    if (m_destroyed)
        return;
    // Set before the tray is touched, so a build suspended in an await stops at its next check.
    m_destroyed = true;
    m_shown = false;
    m_tray.removeListener(this);
    m_tray.destroy();
}

#include "moc_system_tray_notifier.cpp"
