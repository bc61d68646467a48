#pragma once

// The root view (qml/Main.qml) offscreen and what the view tests read and do in it: find
// items, read the navigators' top pages, click.

#include "core/localization/translations_provider.h"
#include "support/async.h"
#include "support/quick_items.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "qml_modules.h"

struct RootView {
    RootView() {
        static bool registered = false;
        if (!registered) {
            registerQmlModules();
            registered = true;
        }
    }

    void loadRoot(TranslationsProvider &translations, QSize size) {
        view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        translations.attachEngine(view->engine());
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/qml/Main.qml")));
        ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QQuickItem *find(const char *name) { return view->rootObject()->findChild<QQuickItem *>(name); }
    // The first visible item of that name, popups included.
    QQuickItem *one(const char *name) { return itemsNamed(view->contentItem(), QString::fromLatin1(name), true).value(0); }
    // Its "text", empty when there is no such item.
    QString textOf(const char *name) {
        QQuickItem *item = one(name);
        return item ? item->property("text").toString() : QString();
    }
    int countOf(const char *name) { return itemsNamed(view->contentItem(), QString::fromLatin1(name), true).size(); }
    // The page on top of a navigator ("rootNavigator", "shellNavigator").
    QQuickItem *topPage(const char *navigator) {
        auto *stack = find(navigator);
        auto *routed = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return routed ? routed->property("page").value<QQuickItem *>() : nullptr;
    }
    QString topPageName(const char *navigator) {
        auto *page = topPage(navigator);
        return page ? page->objectName() : QString();
    }
    bool pagesInPlace(int ms = 5000) { return ::pagesInPlace(view.get(), ms); }
    void click(QQuickItem *item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    std::unique_ptr<QQuickView> view;
};
