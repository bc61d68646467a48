/*
 * Keeps one process-wide route table and translates between locations and routes. install() fills
 * three function-local statics: a flat route list with the shell first, the table as handed over,
 * and the tab paths looked up from the list. location() writes a query from the parameters a route
 * declares and match() reads one back by the same declarations, so a change to encoding or types
 * must be made in both. Lookups return pointers and references into the installed list, so a later
 * install() invalidates them.
 */
#include "core/router/app_routes.h"

#include "view_modules.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

QString view(const char *file) { return Routes::viewUrl(QString::fromLatin1(file)); }

RouteTable &installedTable() {
    static RouteTable table;
    return table;
}

QList<RouteDefinition> &installedRoutes() {
    static QList<RouteDefinition> routes;
    return routes;
}

QStringList &installedTabs() {
    static QStringList locations;
    return locations;
}

// Whether `path` is the path of one of the routes `keys` name.
bool pathOfOneOf(const QStringList &keys, const QString &path) {
    for (const QString &key : keys)
        if (path == Routes::pathAt(key))
            return true;
    return false;
}

// Accepts an optional minus sign and 1 to 18 digits. The limit keeps the value below 10^18, well
// inside qint64, so the conversion cannot overflow: "-5" gives -5, while "", "+5", "1.5" and a
// 19-digit number give nothing.
std::optional<qint64> decimal(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

}  // namespace

namespace Routes {

// The first folder in the list that is a prefix of the path wins, so list order matters where one
// folder's text begins another's. The whole path, folder included, follows the module root.
QString viewUrl(QStringView path) {
    for (const ViewModuleFolder &entry : kViewModuleFolders)
        if (path.startsWith(QLatin1String(entry.folder)))
            return QStringLiteral("qrc:/qt/qml/").append(QLatin1String(entry.moduleRoot)).append(path);
    return {};
}

void install(RouteTable table) {
    // Copied out before the table is moved from. The shell goes first because shell() returns the
    // first element.
    QList<RouteDefinition> routes{table.shell};
    routes.append(table.pages);
    installedRoutes() = std::move(routes);
    installedTable() = std::move(table);
    // Tabs come last, since pathAt() searches the routes just installed. Clearing first keeps a
    // repeated install from appending to the earlier tabs.
    installedTabs().clear();
    for (const QString &key : std::as_const(installedTable().tabs))
        installedTabs().append(pathAt(key));
}

// The list holds at least the shell after install(), so a table without pages counts as installed
// too.
bool installed() { return !installedRoutes().isEmpty(); }

RouteDefinition inShell(const char *key, const char *path, const char *name, PageKind kind, const char *page,
                        const char *parent, QList<RouteParam> params) {
    return RouteDefinition{QString::fromLatin1(key), QString::fromLatin1(path), QString::fromLatin1(name), kind,
                           true, QString::fromLatin1(parent), view(page), std::move(params)};
}

RouteDefinition topLevel(const char *key, const char *path, const char *name, const char *page) {
    return RouteDefinition{QString::fromLatin1(key), QString::fromLatin1(path), QString::fromLatin1(name),
                           PageKind::fullScreen, false, {}, view(page), {}};
}

RouteDefinition shellOf(const char *page) {
    return RouteDefinition{{}, {}, {}, PageKind::shell, false, {}, view(page), {}};
}

const QList<RouteDefinition> &table() {
    Q_ASSERT_X(installed(), "Routes::table", "no route table installed");
    return installedRoutes();
}

// Unlike table(), this may be called before install() without asserting; the fallback then has an
// empty page.
const RouteDefinition &shell() {
    static const RouteDefinition none{{}, {}, {}, PageKind::shell, false, {}, {}, {}};
    return installed() ? installedRoutes().first() : none;
}

// Lives outside the table, so byPath() and byKey() do not find it and its address survives another
// install().
const RouteDefinition &notFound() {
    static const RouteDefinition page{{}, {}, QStringLiteral("Not Found"), PageKind::noTransition, false, {},
                                      view("core/router/NotFoundPage.qml"), {}};
    return page;
}

const RouteDefinition *byPath(const QString &path) {
    // The shell's own path is empty, so without this check an empty location would find the shell.
    // byKey() guards its empty key likewise.
    if (path.isEmpty())
        return nullptr;
    for (const auto &route : table())
        if (route.path == path)
            return &route;
    return nullptr;
}

const RouteDefinition *byKey(const QString &key) {
    if (key.isEmpty())
        return nullptr;
    for (const auto &route : table())
        if (route.key == key)
            return &route;
    return nullptr;
}

// An unknown key stops a build with assertions; without them it yields an empty path, which
// byPath() resolves to no route.
QString pathAt(const QString &key) {
    const RouteDefinition *route = byKey(key);
    Q_ASSERT_X(route, "Routes::pathAt", qPrintable(key));
    return route ? route->path : QString();
}

QString pathAt(const char *key) { return pathAt(QString::fromLatin1(key)); }

QString pathOf(const QString &location) {
    const qsizetype query = location.indexOf(u'?');
    return query < 0 ? location : location.left(query);
}

// Walks the route's declared parameters, not the map, which fixes the query order and drops
// undeclared fields. A missing required parameter is not reported here; match() rejects the
// resulting location.
QString location(const QString &path, const QVariantMap &params) {
    const RouteDefinition *route = byPath(path);
    QUrlQuery query;
    for (const auto &param : route ? route->params : QList<RouteParam>()) {
        const auto value = params.constFind(param.field);
        if (value == params.cend())
            continue;
        // With query key "tags", the list a, b&c becomes tags=a&tags=b%26c. An empty list adds no
        // entry and reads back as absent.
        if (param.type == RouteParam::Type::textList) {
            for (const QString &item : value->toStringList())
                query.addQueryItem(param.query, QString::fromUtf8(QUrl::toPercentEncoding(item)));
        } else if (param.type == RouteParam::Type::integer) {
            query.addQueryItem(param.query, QString::number(value->toLongLong()));
        } else {
            // QUrlQuery expects text that is already percent-encoded. Passed raw, a value such as
            // "%41" would read back as "A"; encoded first, it becomes "%2541" and survives the
            // round trip.
            query.addQueryItem(param.query, QString::fromUtf8(QUrl::toPercentEncoding(value->toString())));
        }
    }
    if (query.isEmpty())
        return path;
    return path + u'?' + query.toString(QUrl::FullyEncoded);
}

std::optional<Match> match(const QString &location) {
    const qsizetype mark = location.indexOf(u'?');
    const RouteDefinition *route = byPath(mark < 0 ? location : location.left(mark));
    if (!route || route->kind == PageKind::shell)
        return std::nullopt;
    const QUrlQuery query(mark < 0 ? QString() : location.mid(mark + 1));
    Match found{route, {}};
    for (const auto &param : route->params) {
        // Query keys the route does not declare are ignored, since only declared ones are looked
        // up.
        const QStringList values = query.allQueryItemValues(param.query, QUrl::FullyDecoded);
        if (values.isEmpty()) {
            if (param.required)
                return std::nullopt;
            continue;
        }
        switch (param.type) {
        case RouteParam::Type::integer: {
            // The first entry counts when a key is repeated: id=3&id=4 gives 3. A malformed number
            // rejects the whole location, even for an optional parameter.
            const auto number = decimal(values.first());
            if (!number)
                return std::nullopt;
            found.params.insert(param.field, *number);
            break;
        }
        case RouteParam::Type::text:
            found.params.insert(param.field, values.first());
            break;
        case RouteParam::Type::textList:
            found.params.insert(param.field, values);
            break;
        }
    }
    return found;
}

std::optional<QVariantMap> paramsAt(const QString &location, const char *key) {
    auto found = match(location);
    if (!found || found->route->key != QLatin1String(key))
        return std::nullopt;
    return found->params;
}

const QStringList &tabLocations() { return installedTabs(); }

QString signInLocation() { return pathAt(installedTable().signIn); }

// Compares whole paths, so a location must lose its query through pathOf() first.
bool isOpenSignedOut(const QString &path) { return pathOfOneOf(installedTable().signedOut, path); }

bool isOpenToAll(const QString &path) { return pathOfOneOf(installedTable().openToAll, path); }

QString introLocation() { return pathAt(installedTable().intro); }

QString homeLocation() { return pathAt(installedTable().home); }

}  // namespace Routes
