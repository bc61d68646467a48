#pragma once

#include "core/platform/system_tray.h"

#include <QPointer>
#include <QQuickItem>

// Mounted once around the app's content: makes sure the tray exists (start-up normally made
// it already) and opens the tray's menu when its icon is pressed.
class TrayWrapper : public QQuickItem, public SystemTrayListener {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit TrayWrapper(QQuickItem *parent = nullptr);
    ~TrayWrapper() override;

    void onTrayIconMouseDown() override;

protected:
    void componentComplete() override;

private:
    SystemTray *m_tray = nullptr;
};
