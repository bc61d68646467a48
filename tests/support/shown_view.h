/*
 * Builds an item from QML text, puts it in a window and returns once that window is exposed, so
 * that presses reach it. A test then names an object: click() looks it up with find(), which asks
 * the QObject tree first and falls back to findItem() over the visual tree. The press lands in the
 * middle of the item found.
 */
#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "qml_modules.h"

// A shown window with the given QML as its root.
struct ShownView {
    explicit ShownView(const QByteArray &qml) {
        registerQmlModules();
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view.engine());
        component.setData(qml, QUrl(QStringLiteral("inline.qml")));
        // Null when the QML does not compile or its root is no QQuickItem; the expectation below
        // then prints what the component reports.
        root = qobject_cast<QQuickItem *>(component.create());
        EXPECT_TRUE(root) << component.errorString().toStdString();
        view.setContent(QUrl(), &component, root);
        view.resize(860, 540);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Also in popups, which live in the window's overlay, and among a repeater's items.
    QObject *find(const char *name) const {
        if (QObject *own = root->findChild<QObject *>(QString::fromLatin1(name)))
            return own;
        return findItem(view.contentItem(), QString::fromLatin1(name));
    }
    static QQuickItem *findItem(QQuickItem *item, const QString &name) {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            if (QQuickItem *found = findItem(child, name))
                return found;
        return nullptr;
    }
    void click(const char *name) {
        auto *item = qobject_cast<QQuickItem *>(find(name));
        ASSERT_TRUE(item) << name;
        QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    QQuickView view;
    QQuickItem *root = nullptr;
};
