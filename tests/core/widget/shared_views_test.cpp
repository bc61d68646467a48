/*
 * Loads shared form and placeholder views from inline QML into a bare engine, without a window,
 * and checks their properties directly. The field starts with a text its validator refuses, then
 * gets one it accepts, so both outcomes of validate are seen on the same object.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <memory>

#include "qml_modules.h"

namespace {
// Returns null when the QML does not load and records the component's errors as a test failure;
// the caller still has to stop on null. The engine must outlive the returned object.
std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("inline.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}
}  // namespace

TEST(SharedViews, TextFieldValidatesOnRequestAndFollowsTextDirection) {
    registerQmlModules();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto root = create(engine, R"(
        import QtQuick
        import Varcel
        Item {
            width: 400; height: 300
            property int gap: AppSize.TEXTFORMFIELD_PADDING_HEIGHT
            CustomTextFormField {
                objectName: "field"
                initialValue: "abc"
                textValidator: function(t) { return t.length < 5 ? "too short" : "" }
            }
            SliverErrorBodyPlaceholder { objectName: "error"; text: "Service not running" }
            SliverLoadingBodyPlaceholder { objectName: "loading" }
        })");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("gap").toInt(), 15);
    auto *field = root->findChild<QQuickItem *>(QStringLiteral("field"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("abc"));
    EXPECT_EQ(field->property("errorText").toString(), QString());  // not validated until asked

    QVariant passed;
    QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, passed));
    // The validator wants at least 5 characters and "abc" has 3. The call both returns the verdict
    // and fills errorText.
    EXPECT_FALSE(passed.toBool());
    EXPECT_EQ(field->property("errorText").toString(), QStringLiteral("too short"));

    const int alignLeft = 1, alignRight = 2;  // TextInput.AlignLeft / AlignRight
    EXPECT_EQ(field->property("horizontalAlignment").toInt(), alignLeft);
    // This Hebrew text reads from right to left, so the alignment flips with no further call. At 9
    // characters it also satisfies the validator.
    field->setProperty("text", QStringLiteral("שלום עולם"));
    EXPECT_EQ(field->property("horizontalAlignment").toInt(), alignRight);
    QMetaObject::invokeMethod(field, "validate", Q_RETURN_ARG(QVariant, passed));
    EXPECT_TRUE(passed.toBool());

    auto *icon = root->findChild<QQuickItem *>(QStringLiteral("errorIcon"));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->isVisible());  // no icon given
    EXPECT_EQ(root->findChild<QQuickItem *>(QStringLiteral("errorText"))->property("text").toString(),
              QStringLiteral("Service not running"));
}
