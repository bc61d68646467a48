// The page-state view over a real holder's value, offscreen: loading (also before the holder
// comes), the content, the empty view, the failure with its retry, and a page's own views.

#include "core/async/async_state.h"
#include "core/localization/translations.h"
#include "panel/user/user_failure.h"
#include "support/async.h"
#include "support/quick_items.h"
#include "support/shown_view.h"

#include <QCoroTimer>
#include <QObject>
#include <QPointer>
#include <gtest/gtest.h>
#include <optional>

using namespace std::chrono_literals;

namespace {

// A page's holder: an int that may be missing (nothing to show) or fail.
class PageValueHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(int value READ value NOTIFY changed)
public:
    // The callback turns a change of the held value into changed(), the notify signal of both
    // properties. Without it the QML bindings would keep their first reading.
    PageValueHolder() : m_value(translations(), [this] { Q_EMIT changed(); }) {}
    AsyncState state() const { return m_value.state(); }
    int value() const { return m_value.value(); }
    // A value after a moment, or that failure.
    void load(int value, std::optional<QString> failWith = std::nullopt) { m_value.load(answer(value, failWith)); }
    // Invokable because the page's retry handler calls it from QML. It loads 5, a value no step of
    // the test uses, so "value 5" can only come from a retry.
    Q_INVOKABLE void reload() { load(next); }
    int next = 5;
Q_SIGNALS:
    void changed();

private:
    // Built once, on first use, and kept until the program ends, so the reference outlives every
    // holder.
    static const Translations &translations() {
        static const Translations t = Translations::build(AppLocale::en);
        return t;
    }
    // The parameters are taken by value because the coroutine resumes after the caller's arguments
    // are gone; references would dangle. Being static, it does not touch the holder after the
    // pause either.
    static QCoro::Task<Result<int, UserFailure>> answer(int value, std::optional<QString> failWith) {
        // Makes the answer arrive later, so that a test can see the loading phase before it ends.
        co_await QCoro::sleepFor(5ms);
        if (failWith)
            co_return failure(UserFailure(UserExceptionError(*failWith)));
        co_return value;
    }
    AsyncValue<int> m_value;
};

// Both bodies follow the same holder state, so one load tests the default views and the page's own
// side by side. Their state bindings check for null because the page is created before a holder is
// set. Only defaultBody has an empty condition, so the value 0 is ordinary data for ownBody.
const QByteArray kPage = R"(
    import QtQuick
    import QtQuick.Controls
    import Varcel
    Item {
        id: page
        property QtObject holder: null
        property int retries: 0
        // The default views, with a retry.
        AsyncStateView {
            objectName: "defaultBody"
            width: 400; height: 300
            asyncState: page.holder !== null ? page.holder.state : null
            empty: page.holder !== null && page.holder.value === 0
            retry: () => { page.retries += 1; page.holder.reload() }
            content: Component { Label { objectName: "content"; text: "value " + page.holder.value } }
        }
        // A page's own loading and inline error, no retry.
        AsyncStateView {
            objectName: "ownBody"
            x: 400; width: 400; height: 300
            asyncState: page.holder !== null ? page.holder.state : null
            loading: Component { BusyIndicator { objectName: "ownLoading" } }
            error: Component { Label { objectName: "ownError"; text: page.holder.state.errorType } }
            content: Component { Label { objectName: "ownContent"; text: "value " + page.holder.value } }
        }
    })";

// A body that keeps its content and has no error view.
const QByteArray kKeptPage = R"(
    import QtQuick
    import QtQuick.Controls
    import Varcel
    Item {
        id: page
        property QtObject holder: null
        AsyncStateView {
            objectName: "keptBody"
            width: 400; height: 300
            asyncState: page.holder !== null ? page.holder.state : null
            empty: page.holder !== null && page.holder.value === 0
            keepsContent: true
            error: null
            content: Component { Label { objectName: "keptContent"; text: page.holder !== null ? "value " + page.holder.value : "" } }
        }
    })";

}  // namespace

// Takes one holder through data, empty and error, then leaves the error by the retry button. Each
// step starts from the view the previous one left, so the return to loading is tested from each
// phase that has a successor.
TEST(AsyncStateView, ShowsEachPhaseOfTheHoldersValueAndItsRetry) {
    ShownView shown(kPage);
    PageValueHolder holder;
    auto *defaultBody = qobject_cast<QQuickItem *>(shown.find("defaultBody"));
    auto *ownBody = qobject_cast<QQuickItem *>(shown.find("ownBody"));
    // The cast gives null for a missing object or one that is not an item, and both pointers are
    // dereferenced from here on.
    ASSERT_TRUE(defaultBody && ownBody);
    // Passing true limits the search to visible items, so an item that exists but is hidden does
    // not count as shown.
    auto shows = [](QQuickItem *body, const char *name) { return !itemsNamed(body, QString::fromLatin1(name), true).isEmpty(); };

    // No holder yet: loading.
    EXPECT_EQ(defaultBody->property("phase").toString(), "loading");
    EXPECT_TRUE(shows(defaultBody, "loadingWave"));
    EXPECT_TRUE(shows(ownBody, "ownLoading"));

    // Cast to QObject first, because the page declares the property as a QtObject. Setting it
    // makes the bindings read the holder's state.
    shown.root->setProperty("holder", QVariant::fromValue(static_cast<QObject *>(&holder)));
    struct Step {
        int value;
        std::optional<QString> failWith;
        const char *phase;
        const char *defaultShows;
        const char *ownShows;
    };
    // The value 0 meets the empty condition of defaultBody, while ownBody still shows its content.
    // In the last row the 3 is never delivered, since answer() returns the failure instead.
    const std::vector<Step> steps{
        {7, std::nullopt, "data", "content", "ownContent"},
        {0, std::nullopt, "empty", "emptyAnimation", "ownContent"},
        {3, QStringLiteral("Plan expired"), "error", "exceptionWidget", "ownError"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.phase);
        holder.load(step.value, step.failWith);
        // Read straight after load(), with no waiting between, so the switch to loading has to
        // happen within the call.
        EXPECT_EQ(defaultBody->property("phase").toString(), "loading");
        EXPECT_TRUE(shows(defaultBody, "loadingWave"));
        // The new phase needs the 5 ms timer to fire. The step cannot be judged without it, so the
        // test stops here if it does not come.
        ASSERT_TRUE(waitUntil([&] { return defaultBody->property("phase").toString() == step.phase; }));
        EXPECT_TRUE(shows(defaultBody, step.defaultShows));
        EXPECT_TRUE(shows(ownBody, step.ownShows));
        // The button belongs to the failure view alone: it must appear in the error step and be
        // absent in the data and empty steps.
        EXPECT_EQ(shows(defaultBody, "retryButton"), step.failWith.has_value());
        EXPECT_FALSE(shows(ownBody, "retryButton"));
    }
    // The last step failed, so the error label is still up. It is bound to errorType and so shows
    // the general title, not the text "Plan expired".
    EXPECT_EQ(itemsNamed(ownBody, QStringLiteral("ownError")).value(0)->property("text").toString(), "Unexpected Error");

    // The retry loads again, and the content follows.
    shown.click("retryButton");
    // Counted in the page's handler before it calls reload(), so this shows that one click runs
    // the retry once.
    EXPECT_EQ(shown.root->property("retries").toInt(), 1);
    ASSERT_TRUE(waitUntil([&] { return shows(defaultBody, "content"); }));
    EXPECT_EQ(itemsNamed(defaultBody, QStringLiteral("content")).value(0)->property("text").toString(), "value 5");
}

// Kept content is made at once, hidden until the data comes; a later load hides it (a list
// keeps its place) and shows it again; without an error view a failure shows the data the
// holder still has.
TEST(AsyncStateView, KeepsItsContentThroughLoadsAndShowsTheLastDataOnAFailure) {
    ShownView shown(kKeptPage);
    PageValueHolder holder;
    auto *body = qobject_cast<QQuickItem *>(shown.find("keptBody"));
    ASSERT_TRUE(body);
    // Finds the item even while it is hidden; contentShown finds it only when visible. The pair
    // tells content that was made from content that is shown.
    auto content = [&] { return itemsNamed(body, QStringLiteral("keptContent")).value(0); };
    auto contentShown = [&] { return !itemsNamed(body, QStringLiteral("keptContent"), true).isEmpty(); };
    // A QPointer turns null when its item is destroyed, so the later comparisons notice if the
    // view throws the content away and makes a new one.
    const QPointer<QQuickItem> made = content();
    ASSERT_TRUE(made);
    EXPECT_EQ(body->property("phase").toString(), "loading");
    EXPECT_FALSE(contentShown());
    shown.root->setProperty("holder", QVariant::fromValue(static_cast<QObject *>(&holder)));

    holder.load(7);
    ASSERT_TRUE(waitUntil([&] { return body->property("phase").toString() == "data"; }));
    // The item made before there was a holder is the one now shown, not a replacement.
    EXPECT_EQ(content(), made.data());
    EXPECT_TRUE(contentShown());

    holder.load(8);
    EXPECT_EQ(body->property("phase").toString(), "loading");
    EXPECT_FALSE(contentShown());
    // Hidden during the second load but still the same item, which is what lets it keep its own
    // state, such as a scroll position.
    EXPECT_EQ(content(), made.data());
    ASSERT_TRUE(waitUntil([&] { return body->property("phase").toString() == "data"; }));
    EXPECT_EQ(content(), made.data());
    // The kept item follows the new value through its binding.
    EXPECT_EQ(made->property("text").toString(), "value 8");

    holder.load(3, QStringLiteral("Plan expired"));
    // Waits for the error itself, because the phase ends at "data" here whether the load fails or
    // succeeds.
    ASSERT_TRUE(waitUntil([&] { return holder.state().hasError(); }));
    EXPECT_EQ(body->property("phase").toString(), "data");
    EXPECT_TRUE(contentShown());
    // Still the 8 from the load before: a failed load leaves the held value alone, and the 3 never
    // arrives.
    EXPECT_EQ(made->property("text").toString(), "value 8");
}

#include "async_state_view_test.moc"
