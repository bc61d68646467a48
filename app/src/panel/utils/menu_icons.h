#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The two-layer icons of the navigation rail and the page titles, as SVG path data on a
// 24 by 24 grid: "primary" is drawn over "secondary", which DuotoneIcon draws lighter.
//   DuotoneIcon { glyph: MenuIcons.HOME }
class MenuIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap HOME MEMBER HOME CONSTANT)
    Q_PROPERTY(QVariantMap SUBSCRIPTIONSTORE MEMBER SUBSCRIPTIONSTORE CONSTANT)
    Q_PROPERTY(QVariantMap NEWSANDANNOUNCEMENTS MEMBER NEWSANDANNOUNCEMENTS CONSTANT)
    Q_PROPERTY(QVariantMap ODERS MEMBER ODERS CONSTANT)
    Q_PROPERTY(QVariantMap SETTINGS MEMBER SETTINGS CONSTANT)
    Q_PROPERTY(QVariantMap CHANGEPASSWORD MEMBER CHANGEPASSWORD CONSTANT)
    Q_PROPERTY(QVariantMap REFERFRIEND MEMBER REFERFRIEND CONSTANT)
public:
    using QObject::QObject;

    static QVariantMap glyph(const char *primary, const char *secondary) {
        return {{QStringLiteral("primary"), QString::fromLatin1(primary)},
                {QStringLiteral("secondary"), QString::fromLatin1(secondary)}};
    }

    // A house: roof and door over the walls.
    const QVariantMap HOME = glyph("M2 11 L12 2 L22 11 L20.6 12.4 L12 4.8 L3.4 12.4 Z M10 14 H14 V20 H10 Z",
                                   "M5 10 L12 4 L19 10 V20 H5 Z");
    // A shopping bag: the handle over the bag.
    const QVariantMap SUBSCRIPTIONSTORE = glyph("M8 8 V6 A4 4 0 0 1 16 6 V8 H14 V6 A2 2 0 0 0 10 6 V8 Z",
                                                "M4 8 H20 L19 21 H5 Z");
    // A bell: the rim and the clapper over the bell.
    const QVariantMap NEWSANDANNOUNCEMENTS = glyph("M4 17 H20 V19 H4 Z M10 20 A2 2 0 0 0 14 20 Z",
                                                   "M6 17 V11 A6 6 0 0 1 18 11 V17 Z");
    // A receipt: its lines over the paper.
    const QVariantMap ODERS = glyph("M8 7 H16 V9 H8 Z M8 11 H16 V13 H8 Z M8 15 H13 V17 H8 Z",
                                    "M5 3 H19 V21 L17 19.5 L15 21 L13 19.5 L11 21 L9 19.5 L7 21 L5 19.5 Z");
    // A cog: the hub over the wheel.
    const QVariantMap SETTINGS = glyph("M12 8.5 A3.5 3.5 0 1 1 12 15.5 A3.5 3.5 0 1 1 12 8.5 Z",
                                       "M10 2 H14 L14.6 5 L17.3 3.6 L20.4 6.7 L19 9.4 L22 10 V14 L19 14.6 L20.4 17.3 "
                                       "L17.3 20.4 L14.6 19 L14 22 H10 L9.4 19 L6.7 20.4 L3.6 17.3 L5 14.6 L2 14 V10 "
                                       "L5 9.4 L3.6 6.7 L6.7 3.6 L9.4 5 Z");
    // A padlock: shackle and keyhole over the body.
    const QVariantMap CHANGEPASSWORD = glyph("M8 10 V7 A4 4 0 0 1 16 7 V10 H14 V7 A2 2 0 0 0 10 7 V10 Z M11 14 H13 V18 H11 Z",
                                             "M5 10 H19 V21 H5 Z");
    // A person and a plus: the plus over the person.
    const QVariantMap REFERFRIEND = glyph("M18 7 H20 V10 H23 V12 H20 V15 H18 V12 H15 V10 H18 Z",
                                          "M9 4 A4 4 0 1 1 9 12 A4 4 0 1 1 9 4 Z M2 20 A7 6 0 0 1 16 20 Z");
};
