/*
 * Copies each keyed route's path once, at construction, then freezes the map against new keys, so
 * the route table must be installed before this singleton is created.
 */
#include "core/router/route_locations.h"

#include "core/router/app_routes.h"

RouteLocations::RouteLocations() : QQmlPropertyMap(this, nullptr) {
    for (const auto &route : Routes::table())
        if (!route.key.isEmpty())
            insert(route.key, route.path);
    freeze();
}

RouteLocations *RouteLocations::create(QQmlEngine *, QJSEngine *) { return new RouteLocations(); }

QVariant RouteLocations::updateValue(const QString &key, const QVariant &) { return value(key); }

#include "moc_route_locations.cpp"
