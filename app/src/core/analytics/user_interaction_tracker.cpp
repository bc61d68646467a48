#include "core/analytics/user_interaction_tracker.h"

#include "core/container/app_container.h"
#include "core/platform/crash_reporter.h"

namespace {
CrashReporter *reporter() {
    AppContainer *c = AppContainer::root();
    return c && c->has<CrashReporter>() ? &c->get<CrashReporter>() : nullptr;
}
}  // namespace

UserInteractionTracker::UserInteractionTracker(QQuickItem *parent) : QQuickItem(parent) {
    setFiltersChildMouseEvents(true);
}

void UserInteractionTracker::componentComplete() {
    QQuickItem::componentComplete();
    if (CrashReporter *r = reporter(); r && r->isStarted())
        r->addIntegration(QString::fromLatin1(kIntegrationName));
}

bool UserInteractionTracker::childMouseEventFilter(QQuickItem *item, QEvent *event) {
    if (event->type() != QEvent::MouseButtonRelease || !item)
        return false;
    CrashReporter *r = reporter();
    if (!r || !r->isStarted())
        return false;
    CrashReportBreadcrumb crumb;
    crumb.category = QStringLiteral("ui.click");
    crumb.type = QStringLiteral("user");
    crumb.level = QStringLiteral("info");
    crumb.timestamp = std::chrono::system_clock::now();
    crumb.message = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
    r->addBreadcrumb(std::move(crumb));
    return false;  // the click goes on to the item
}

#include "moc_user_interaction_tracker.cpp"
