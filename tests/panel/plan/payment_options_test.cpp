#include "panel/notice/notice_image.h"
#include "panel/notice/picture_fetch.h"
#include "support/async.h"
#include "support/local_http_server.h"
#include "support/shown_view.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <gtest/gtest.h>

// The payment-method list over icons a panel serves badly: one that never answers, one far
// over the size cap, one whose picture claims a huge size, beside a good one. The list opens
// at once with every name, the good icons show, and the bad ones end as the error mark.
TEST(PaymentOptionsView, StallingAndHugeIconsLeaveTheListUsable) {
    LocalHttpServer server;
    const QByteArray mark = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><rect width="24" height="24" fill="#1677ff"/></svg>)";
    const QByteArray vast = R"(<svg xmlns="http://www.w3.org/2000/svg" width="60000" height="60000"><rect width="60000" height="60000" fill="#07c160"/></svg>)";
    const LocalHttpServer::Headers svg{{"Content-Type", "image/svg+xml"}};
    server.reply("/good.svg", {200, mark, svg});
    server.reply("/vast.svg", {200, vast, svg});
    server.reply("/stall.svg", {.stall = true});
    // One byte over the cap: the fetch ends as an error, the bytes are never decoded.
    server.reply("/huge.png", {200, QByteArray(PictureFetch::kMaxBytes + 1, 'x'), {{"Content-Type", "image/png"}}});

    ShownView shown(R"(
        import QtQuick
        import Varcel
        Item {
            width: 860; height: 540
            PaymentOptions { id: options }
            function open(methods) { options.show(methods, function() {}, function(id) {}) }
        })");
    const auto address = [&](const char *path) { return server.url(QString::fromLatin1(path)).toString(); };
    const QVariantList methods{
        QVariantMap{{"id", 1}, {"name", "Stalling"}, {"icon", address("/stall.svg")}},
        QVariantMap{{"id", 2}, {"name", "Huge"}, {"icon", address("/huge.png")}},
        QVariantMap{{"id", 3}, {"name", "Vast"}, {"icon", address("/vast.svg")}},
        QVariantMap{{"id", 4}, {"name", "Good"}, {"icon", address("/good.svg")}},
    };
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(shown.root, "open", Q_ARG(QVariant, QVariant(methods)));
    auto *dialog = shown.find("paymentMethodDialog");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }, 3000));
    EXPECT_LT(clock.elapsed(), 3000);

    QList<QQuickItem *> rows, icons, names;
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->objectName() == u"paymentMethodRow")
            rows.append(item);
        if (item->objectName() == u"paymentMethodIcon")
            icons.append(item);
        if (item->objectName() == u"paymentMethodName")
            names.append(item);
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(shown.view.contentItem());
    ASSERT_EQ(rows.size(), 4);
    ASSERT_EQ(icons.size(), 4);
    QStringList shownNames;
    for (QQuickItem *name : names)
        shownNames.append(name->property("text").toString());
    EXPECT_EQ(shownNames, (QStringList{"Stalling", "Huge", "Vast", "Good"}));

    const auto status = [&](int row) { return NoticeImage::Status(icons[row]->property("status").toInt()); };
    EXPECT_TRUE(waitUntil([&] { return status(3) == NoticeImage::Status::Ready && status(2) == NoticeImage::Status::Ready; }, 10000))
        << int(status(0)) << int(status(1)) << int(status(2)) << int(status(3));
    EXPECT_TRUE(waitUntil([&] { return status(1) == NoticeImage::Status::Error; }, 10000));
    EXPECT_EQ(status(0), NoticeImage::Status::Loading);
    EXPECT_EQ(server.hits("/huge.png"), 1);

    // The window keeps answering while the stalled fetch waits: a row still takes a press.
    EXPECT_TRUE(dialog->property("opened").toBool());
    QTest::mouseClick(&shown.view, Qt::LeftButton, {}, rows[3]->mapToScene(QPointF(rows[3]->width() / 2, rows[3]->height() / 2)).toPoint());
    EXPECT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
}
