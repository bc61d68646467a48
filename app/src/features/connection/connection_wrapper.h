#pragma once

#include <QCoroTask>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Mounted once around the app's content: keeps the connection following the core, and
// reconnects with the active profile when the options differ from the applied ones.
class ConnectionWrapper : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ConnectionWrapper(QQuickItem *parent = nullptr);

protected:
    void componentComplete() override;

private:
    QCoro::Task<void> reconnectWithOptions();
};
