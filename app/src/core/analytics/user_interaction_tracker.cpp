/*
 * Watches mouse events on their way to child items and adds a breadcrumb for each release while a
 * started reporter is set, without consuming the event.
 */
#include "core/analytics/user_interaction_tracker.h"

#include "core/platform/crash_reporter.h"

UserInteractionTracker::UserInteractionTracker(QQuickItem *parent) : QQuickItem(parent) {
    // Without this flag Qt does not call childMouseEventFilter for events meant for the children.
    setFiltersChildMouseEvents(true);
}

void UserInteractionTracker::setReporter(CrashReporter *reporter) {
    m_reporter = reporter;
    if (m_reporter && m_reporter->isStarted())
        m_reporter->addIntegration(QString::fromLatin1(kIntegrationName));
}

bool UserInteractionTracker::childMouseEventFilter(QQuickItem *item, QEvent *event) {
    // Only the release counts, so a press and release pair gives one breadcrumb, not two.
    if (event->type() != QEvent::MouseButtonRelease || !item)
        return false;
    CrashReporter *r = m_reporter;
    if (!r || !r->isStarted())
        return false;
    CrashReportBreadcrumb crumb;
    crumb.category = QStringLiteral("ui.click");
    crumb.type = QStringLiteral("user");
    crumb.level = QStringLiteral("info");
    crumb.timestamp = std::chrono::system_clock::now();
    // An item named "save" is recorded as "save"; an unnamed one falls back to its class name,
    // such as QQuickRectangle.
    crumb.message = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
    r->addBreadcrumb(std::move(crumb));
    return false;  // the click goes on to the item
}

#include "moc_user_interaction_tracker.cpp"
