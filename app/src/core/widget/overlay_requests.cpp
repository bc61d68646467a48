/*
 * Passes requests for views on as a signal. The singleton keeps no state, so a request emitted
 * while nothing is connected to openRequested is lost.
 */
#include "core/widget/overlay_requests.h"

#include "core/container/app_container.h"

OverlayRequests::OverlayRequests(QObject *parent) : QObject(parent) {}

std::unique_ptr<OverlayRequests> OverlayRequests::create(AppContainer &) {
    return std::make_unique<OverlayRequests>(nullptr);
}

OverlayRequests *OverlayRequests::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<OverlayRequests>();
}

void OverlayRequests::open(const QUrl &view, const QVariantMap &properties) { Q_EMIT openRequested(view, properties); }

#include "moc_overlay_requests.cpp"
