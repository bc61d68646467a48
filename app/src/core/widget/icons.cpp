/*
 * Loads the icon font from the app's resources on first use and gives QML its family name.
 */
#include "core/widget/icons.h"

#include <QFontDatabase>

Icons::Icons(QObject *parent) : QObject(parent) {}

Icons *Icons::create(QQmlEngine *, QJSEngine *) { return new Icons(); }

QString Icons::fontFamily() {
    // Runs once per process, so a failed load is remembered as an empty name and not retried. Font
    // registration needs the GUI application to exist already.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

#include "moc_icons.cpp"
