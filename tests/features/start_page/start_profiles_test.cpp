/*
 * Runs the start page against a local server and follows profiles from entry to list: a
 * subscription by deep link, share links from the clipboard, a switch of the active one, then a
 * failing download. Each stage builds on the profiles left by the one before, so their order
 * matters. Results are awaited in the visible tiles, and the active profile is also compared with
 * what the fixture reports, so page and stored state must agree.
 */
#include "features/profile/profile_fixture.h"
#include "platform/secure_store.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QUrlQuery>
#include "support/quick_items.h"

#include <gtest/gtest.h>

extern void qml_register_types_Varcel();

// The start page's profiles: a deep link typed into the field adds the local subscription,
// pasted share links add a local profile, the list marks the active one and a click moves the
// mark; a failed add shows its dialog over the page.
TEST(StartPageProfiles, AddsFromTheFieldAndTheClipboardListsAndSwitchesProfiles) {
    qml_register_types_Varcel();
    ProfileFixture f;
    f.container.provide<SecureStore>([](AppContainer &) { return std::make_unique<InMemorySecureStore>(); });
    AppContainer::setRoot(&f.container);
    // The title carries markup on purpose, for the plain text check on the tile's name.
    f.server.reply("/sub", {200, shareLinks("Tokyo"), {{"profile-title", "My <b>Plan</b>"}}});
    f.server.reply("/down", {500, "down", {}});
    auto deepLink = [&](const QByteArray &path) {
        QUrlQuery query;
        query.addQueryItem("url", f.subscription(path));
        return "varcel://install-sub?" + query.toString(QUrl::FullyEncoded);
    };
    {
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/src/features/start_page/StartPage.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.resize(860, 900);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QQuickItem *root = view.rootObject();
        auto find = [&](const char *name) { return root->findChild<QQuickItem *>(name); };
        auto click = [&](QQuickItem *item) {
            QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        // Queried anew on each call, because the list gains tiles during the test.
        auto tiles = [&] { return itemsNamed(root, "profileTile", true); };
        ASSERT_TRUE(waitUntil([&] { return find("emptyProfilesLabel")->isVisible(); }));

        QQuickItem *input = find("profileInput");
        input->setProperty("text", deepLink("/sub"));
        click(find("addProfileButton"));
        ASSERT_TRUE(waitUntil([&] { return tiles().size() == 1; }));
        // Awaited separately, as the tile may appear before the field is cleared.
        EXPECT_TRUE(waitUntil([&] { return input->property("text").toString().isEmpty(); }));
        EXPECT_FALSE(find("emptyProfilesLabel")->isVisible());
        // The name shows as plain text, markup and all.
        QQuickItem *name = itemsNamed(tiles().first(), "profileName", true).value(0);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->property("text").toString(), "My <b>Plan</b>");
        // The text property holds the same string in every format, so only this check shows that
        // the tags are not rendered as bold.
        EXPECT_EQ(name->property("textFormat").toInt(), Qt::PlainText);

        QGuiApplication::clipboard()->setText(QString::fromUtf8(shareLinks("Osaka")));
        click(find("addFromClipboardButton"));
        ASSERT_TRUE(waitUntil([&] { return tiles().size() == 2; }));
        // Gathers the ids of all marked tiles instead of stopping at the first, so a mark left on
        // the previous profile would show up as a second entry.
        auto activeTiles = [&] {
            QStringList ids;
            for (auto *tile : tiles())
                if (tile->property("active").toBool())
                    ids << tile->property("profileId").toString();
            return ids;
        };
        ASSERT_EQ(activeTiles().size(), 1);
        EXPECT_NE(activeTiles().first(), kAutoProfileId);  // the new profile became active

        QQuickItem *subscriptionTile = nullptr;
        // The subscription is picked by its id, so the test does not depend on the order of the
        // list.
        for (auto *tile : tiles())
            if (tile->property("profileId").toString() == kAutoProfileId)
                subscriptionTile = tile;
        ASSERT_TRUE(subscriptionTile);
        click(subscriptionTile);
        ASSERT_TRUE(waitUntil([&] { return activeTiles() == QStringList{kAutoProfileId}; }));
        // The click must change the stored active profile too, not just the mark on the tile.
        EXPECT_EQ(f.activeIds(), QStringList{kAutoProfileId});

        input->setProperty("text", deepLink("/down"));
        click(find("addProfileButton"));
        QObject *message = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // More than one item may bear this name, hidden ones included, so the visible one is
            // taken. The search starts at the window's content item because the dialog lies over
            // the page.
            for (QObject *candidate : view.contentItem()->findChildren<QObject *>(QStringLiteral("dialogMessage")))
                if (candidate->property("visible").toBool())
                    message = candidate;
            return message != nullptr;
        }));
        EXPECT_TRUE(message->property("text").toString().contains("500")) << message->property("text").toString().toStdString();
        // The failed download must leave things as they were: the subscription still active and
        // two tiles, with no third for the link that answered 500.
        EXPECT_EQ(f.activeIds(), QStringList{kAutoProfileId});
        EXPECT_EQ(tiles().size(), 2);
    }
    // Cleared only after the view is gone, and before the fixture that owns the container is
    // destroyed.
    AppContainer::setRoot(nullptr);
}
