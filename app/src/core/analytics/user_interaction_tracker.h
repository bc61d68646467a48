#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class CrashReporter;

// Wraps the root view and records the user's clicks as breadcrumbs of the crash reporter it
// is handed (category "ui.click", the clicked item's object name or type).
class UserInteractionTracker : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr const char *kIntegrationName = "UserInteractionIntegration";
    explicit UserInteractionTracker(QQuickItem *parent = nullptr);

    // Start-up hands the root view its reporter once the view is made; clicks before that, or
    // while the reporter has not started, are not recorded.
    void setReporter(CrashReporter *reporter);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;

private:
    CrashReporter *m_reporter = nullptr;
};
