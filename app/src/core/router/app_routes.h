#pragma once

// The client's locations: the route table, which the layers that own the pages hand over at
// start (installRoutes() in the App layer), and parsing a location back. Each layer keeps the
// typed routes of its own pages, which build their location texts. A location is a route's full path and, when at least one
// parameter is present, a query of the present parameters in table order (integers in
// decimal, texts query-encoded, each tag its own "tags" entry).

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>

enum class PageKind {
    fullScreen,    // slides in
    noTransition,  // shown and removed at once
    shell,         // the navigation shell around its child pages
};

struct RouteParam {
    enum class Type { integer, text, textList };
    QString query;  // the query key
    QString field;  // the name views read it by in their routeParams
    Type type;
    bool required = false;
};

struct RouteDefinition {
    QString key;   // what code and views name the route by (Routes.<key> in QML); empty for the shell
    QString path;  // full path; empty for the shell
    QString name;  // also the page's name
    PageKind kind;
    bool inShell = false;      // shown in the shell's navigator
    QString parent;            // a shell child's parent route (its key), whose page lies below it
    QString page;              // the QML view shown for it
    QList<RouteParam> params;  // in location order
};

// What the router is handed: every page, and the pages its rules send the user to.
struct RouteTable {
    RouteDefinition shell;          // the navigation shell
    QList<RouteDefinition> pages;   // a route's parent before its children
    QStringList tabs;               // the rail's route keys, in rail order
    QString signIn;                 // key of the page shown to whoever is signed out
    QStringList signedOut;          // keys of the other pages open to whoever is signed out
    QStringList openToAll;          // keys of the pages open to everyone, before the intro too
    QString intro;                  // key of the page shown until the intro is completed
    QString home;                   // key of the page shown on signing in
};

namespace Routes {
// Puts the table in place; the App layer does, before the first router is made.
void install(RouteTable table);
bool installed();

// The resource URL of a view given by its path from app/src ("engine/proxy/ProxiesPage.qml"):
// each layer's views lie in that layer's QML module. Empty for a folder of no layer.
QString viewUrl(QStringView path);
// A page inside the navigation shell; `parent` names the route whose page lies below it.
RouteDefinition inShell(const char *key, const char *path, const char *name, PageKind kind, const char *page,
                        const char *parent = "", QList<RouteParam> params = {});
// A page over the whole window.
RouteDefinition topLevel(const char *key, const char *path, const char *name, const char *page);
// The navigation shell around the pages `inShell`.
RouteDefinition shellOf(const char *page);

// Every route of the table, the shell first; a route's parent comes before its children.
const QList<RouteDefinition> &table();
const RouteDefinition &shell();
// The page of a location that matches no route or carries malformed parameters.
const RouteDefinition &notFound();
const RouteDefinition *byPath(const QString &path);
const RouteDefinition *byKey(const QString &key);
// The path of the route with this key (one of the table's).
QString pathAt(const char *key);
QString pathAt(const QString &key);

// The path of a location text, without its query.
QString pathOf(const QString &location);

struct Match {
    const RouteDefinition *route = nullptr;
    QVariantMap params;  // by field; absent parameters are left out
};
// The location of the route at `path` with these parameters (by field).
QString location(const QString &path, const QVariantMap &params);

// Nothing for an unknown path, a required parameter missing or a number that is no decimal integer.
std::optional<Match> match(const QString &location);
// The parameters of `location` when it is a location of the route `key`.
std::optional<QVariantMap> paramsAt(const QString &location, const char *key);

// The rail's locations, in rail order.
const QStringList &tabLocations();
// The locations the router's rules send the user to (see RouteTable).
QString signInLocation();
bool isOpenSignedOut(const QString &path);
bool isOpenToAll(const QString &path);
QString introLocation();
QString homeLocation();
}  // namespace Routes

// A route without parameters: its location is its path. Each typed route names its row of the
// table by key.
#define VARCEL_PLAIN_ROUTE(Name, Key)                                  \
    struct Name {                                                      \
        static constexpr const char *key = Key;                        \
        static QString location() { return Routes::pathAt(key); }      \
        bool operator==(const Name &) const = default;                 \
    };
