/*
 * A QML item that, once complete, has the root container provide the tray notifier and listens to
 * the tray until it is destroyed. Without a container it stays idle, and a std::exception is
 * logged instead of reaching QML.
 */
#include "shell/tray/tray_wrapper.h"

#include "core/container/app_container.h"
#include "core/logger/logger.h"
#include "shell/tray/system_tray_notifier.h"

TrayWrapper::TrayWrapper(QQuickItem *parent) : QQuickItem(parent) {}

TrayWrapper::~TrayWrapper() {
    if (m_tray)
        m_tray->removeListener(this);
}

void TrayWrapper::componentComplete() {
    QQuickItem::componentComplete();
    AppContainer *c = AppContainer::root();
    if (!c)
        return;
    try {
        // The result is dropped: the call only makes sure the notifier exists.
        c->get<SystemTrayNotifier>();
        m_tray = &c->get<SystemTray>();
        m_tray->addListener(this);
    } catch (const std::exception &e) {
        Logger::logUiError(QStringLiteral("TrayWrapper"), QString::fromUtf8(e.what()));
    }
}

void TrayWrapper::onTrayIconMouseDown() {
    if (m_tray)
        m_tray->popUpContextMenu();
}

#include "moc_tray_wrapper.cpp"
