/*
 * Shows a tray icon with a menu and passes clicks on to listeners. install must succeed before
 * setIcon, setToolTip and setContextMenu have an effect, and the icon appears with the first
 * setIcon. A new list of items either rebuilds the menu or only updates its actions, depending on
 * whether keys or kinds changed. destroy is final: m_destroyed makes later calls do nothing.
 */
#include "core/platform/qt_system_tray.h"

#include <QCoroSignal>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

std::unique_ptr<SystemTray> SystemTray::create(AppContainer &) { return std::make_unique<QtSystemTray>(); }

QtSystemTray::QtSystemTray(std::chrono::milliseconds probeTimeout, QObject *parent)
    : QObject(parent), m_probeTimeout(probeTimeout) {}

// Defined here because the header only forward-declares QMenu and QSystemTrayIcon, and unique_ptr
// needs the full types to delete them.
QtSystemTray::~QtSystemTray() = default;

// Qt asks the watcher the same question with a blocking call of up to 25 s, and remembers the
// answer: asked here first, bounded, so that a watcher that never answers cannot hold the loop.
QCoro::Task<bool> QtSystemTray::watcherHasHost() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("IsStatusNotifierHostRegistered");
    // The timeout turns a silent watcher into an error reply, which counts as no host. A call that
    // is already finished is not waited for.
    QDBusPendingCallWatcher answer(bus.asyncCall(question, int(m_probeTimeout.count())));
    if (!answer.isFinished())
        co_await qCoro(&answer, &QDBusPendingCallWatcher::finished);
    QDBusPendingReply<QDBusVariant> reply = answer;
    if (reply.isError())
        co_return false;
    co_return reply.value().variant().toBool();
}

QCoro::Task<bool> QtSystemTray::install() {
    if (m_destroyed)
        co_return false;
    if (m_icon)
        co_return true;
    const bool statusNotifierHost = co_await watcherHasHost();
    // destroy may have run during the wait, and a second destroy would not remove an icon made
    // now.
    if (m_destroyed)
        co_return false;
    // Without a status-notifier host Qt looks for an X11 tray, which answers at once; with a
    // watcher that did not answer it would ask the watcher again and wait on it.
    if (!statusNotifierHost) {
        const bool watcherThere = QDBusConnection::sessionBus().isConnected() &&
            QDBusConnection::sessionBus().interface() &&
            QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
        if (watcherThere || !QSystemTrayIcon::isSystemTrayAvailable())
            co_return false;
    }
    m_icon = std::make_unique<QSystemTrayIcon>();
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (m_destroyed || reason == QSystemTrayIcon::Context)
            return;  // the context menu opens by itself
        // A copy, so that a listener may add or remove listeners or call destroy without upsetting
        // the loop.
        const auto listeners = m_listeners;
        for (auto *l : listeners)
            l->onTrayIconMouseDown();
    });
    co_return true;
}

QCoro::Task<void> QtSystemTray::setIcon(QString path, bool isTemplate) {
    if (!m_icon || m_destroyed)
        co_return;
    QIcon icon(path);
#ifdef Q_OS_MACOS
    icon.setIsMask(isTemplate);
#else
    Q_UNUSED(isTemplate);
#endif
    m_icon->setIcon(icon);
    // Shown only once it has an icon, since Qt warns about a tray icon shown without one.
    if (!m_icon->isVisible())
        m_icon->show();
}

QCoro::Task<void> QtSystemTray::setToolTip(QString toolTip) {
    if (m_icon && !m_destroyed)
        m_icon->setToolTip(toolTip);
    co_return;
}

namespace {
// Compares keys, kinds and order at each level, but not labels, check marks or enabled states.
// Renaming "Show" to "Hide" under one key keeps the shape; an added or moved item changes it.
bool sameShape(const QList<TrayMenuItem> &a, const QList<TrayMenuItem> &b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].kind != b[i].kind || !sameShape(a[i].children, b[i].children))
            return false;
    return true;
}
}  // namespace

// Builds the actions of one level and, by recursion, of its submenus, recording them by key for
// update. Separators get no record, and of items with the same key the last one recorded wins.
// Check marks and enabled states are left to update, which setContextMenu runs right after.
void QtSystemTray::fill(QMenu *menu, const QList<TrayMenuItem> &items) {
    for (const TrayMenuItem &item : items) {
        if (item.kind == TrayMenuItem::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = nullptr;
        if (item.kind == TrayMenuItem::Kind::submenu) {
            QMenu *sub = menu->addMenu(item.label);
            fill(sub, item.children);
            action = sub->menuAction();
        } else {
            action = menu->addAction(item.label);
            action->setCheckable(item.kind == TrayMenuItem::Kind::check);
            const QString key = item.key;
            // The key is copied because the action outlives the list being read. triggered is not
            // emitted by setChecked, so update does not report clicks.
            connect(action, &QAction::triggered, this, [this, key] { clicked(key); });
        }
        m_actions.insert(item.key, action);
    }
}

void QtSystemTray::update(const QList<TrayMenuItem> &items) {
    for (const TrayMenuItem &item : items) {
        if (QAction *action = m_actions.value(item.key)) {
            action->setText(item.label);
            if (action->isCheckable())
                action->setChecked(item.checked);
            action->setEnabled(item.enabled);
        }
        update(item.children);
    }
}

QCoro::Task<void> QtSystemTray::setContextMenu(QList<TrayMenuItem> items) {
    if (!m_icon || m_destroyed)
        co_return;
    // Some tray hosts close a menu that is replaced while it is open: the installed one changes.
    if (!m_menu) {
        m_menu = std::make_unique<QMenu>();
        m_icon->setContextMenu(m_menu.get());
    }
    if (!sameShape(items, m_items)) {
        m_menu->clear();
        m_actions.clear();
        fill(m_menu.get(), items);
    }
    m_items = items;
    // Runs for an unchanged shape too, which also puts back a check mark that Qt flipped on a
    // click if the item's state stayed the same.
    update(items);
}

void QtSystemTray::popUpContextMenu() {
    if (m_menu && !m_destroyed)
        m_menu->popup(QCursor::pos());
}

void QtSystemTray::clicked(const QString &key) {
    if (m_destroyed)
        return;
    const auto listeners = m_listeners;
    for (auto *l : listeners)
        l->onTrayMenuItemClick(key);
}

void QtSystemTray::destroy() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_listeners.clear();
    // A click of the menu may be what quits: the menu and the icon go once that signal is over.
    if (m_icon) {
        // Hidden right away, because the deletion waits for the event loop.
        m_icon->hide();
        m_icon.release()->deleteLater();
    }
    if (m_menu)
        m_menu.release()->deleteLater();
    m_actions.clear();
}

// Listeners are not owned: one must be removed before it is deleted, and one added twice is called
// twice.
void QtSystemTray::addListener(SystemTrayListener *listener) {
    if (!m_destroyed)
        m_listeners.push_back(listener);
}
void QtSystemTray::removeListener(SystemTrayListener *listener) { std::erase(m_listeners, listener); }

#include "moc_qt_system_tray.cpp"
