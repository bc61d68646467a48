#pragma once

#include <QQmlEngine>
#include <QQmlPropertyMap>

// The route table's locations for views, as the QML singleton Routes: one read-only property
// per route, named by its key and holding its path, so that views navigate by name
// (Router.go(Routes.index)) and the table stays the one place that spells a path.
class RouteLocations : public QQmlPropertyMap {
    Q_OBJECT
    QML_NAMED_ELEMENT(Routes)
    QML_SINGLETON
public:
    static RouteLocations *create(QQmlEngine *, QJSEngine *);

protected:
    // Views cannot change a location: a write keeps the table's path.
    QVariant updateValue(const QString &key, const QVariant &input) override;

private:
    RouteLocations();
};
