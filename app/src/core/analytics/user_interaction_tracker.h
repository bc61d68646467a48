#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Wraps the root view and records the user's clicks as breadcrumbs of the crash reporter
// (category "ui.click", the clicked item's object name or type).
class UserInteractionTracker : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr const char *kIntegrationName = "UserInteractionIntegration";
    explicit UserInteractionTracker(QQuickItem *parent = nullptr);

protected:
    void componentComplete() override;
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
};
