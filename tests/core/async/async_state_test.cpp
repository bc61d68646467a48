/*
 * Checks AsyncValue the way a screen's holder uses it: a load or a followed stream changes the
 * state and the value, and the holder's signal tells its views. The tests cover a QML binding,
 * loads that throw, overlap or outlast their holder, and a stream of results and errors. Loads
 * answer through the event loop, so their outcomes are awaited, while stream events are checked as
 * soon as they are added.
 */
#include "core/async/async_state.h"
#include "core/localization/app_locale.h"
#include "panel/user/user_failure.h"
#include "support/async.h"

#include <QCoroTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

#include "qml_modules.h"

namespace {

// Built on the first call and kept until the process ends, so it outlives the holders that are
// given it.
const Translations &english() {
    static const Translations t = Translations::build(AppLocale::en);
    return t;
}

// A holder as screens have them: its state and its value as typed properties.
class SampleNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(int value READ value NOTIFY changed)
public:
    // The callback turns a change in the AsyncValue into changed(), the one signal both properties
    // notify with. It may capture this because the value is a member and dies with the holder.
    SampleNotifier() : m_value(english(), [this] { Q_EMIT changed(); }) {}
    AsyncState state() const { return m_value.state(); }
    int value() const { return m_value.value(); }
    AsyncValue<int> &async() { return m_value; }
Q_SIGNALS:
    void changed();

private:
    AsyncValue<int> m_value;
};

// The optional text selects the outcome: with it the task returns a failure carrying that message,
// without it 42.
QCoro::Task<Result<int, UserFailure>> answer(std::chrono::milliseconds delay, std::optional<QString> failWith) {
    co_await QCoro::sleepFor(delay);
    if (failWith)
        co_return failure(UserFailure(UserExceptionError(*failWith)));
    co_return 42;
}

QCoro::Task<Result<int, UserFailure>> throwing() {
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("disk gone");
}

}  // namespace

TEST(AsyncState, ViewShowsLoadingThenDataThenThePresentedError) {
    registerQmlModules();
    // Declared before the engine and the view, so it is destroyed last and the binding never reads
    // a holder that is gone.
    SampleNotifier holder;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property QtObject holder
            property string shown: holder.state.loading ? "loading"
                : holder.state.hasError ? holder.state.errorType + " / " + holder.state.errorMessage
                : "data " + holder.value
        })", QUrl(QStringLiteral("inline.qml")));
    std::unique_ptr<QObject> view(component.createWithInitialProperties({{"holder", QVariant::fromValue(&holder)}}));
    ASSERT_TRUE(view) << component.errorString().toStdString();

    holder.async().load(answer(5ms, std::nullopt));
    // Nothing runs between load() and this line, so the loading state and its signal must come
    // before load() returns.
    EXPECT_EQ(view->property("shown").toString(), "loading");
    ASSERT_TRUE(waitUntil([&] { return holder.state().hasData(); }));
    EXPECT_EQ(view->property("shown").toString(), "data 42");

    holder.async().load(answer(5ms, QStringLiteral("Plan expired")));
    EXPECT_EQ(view->property("shown").toString(), "loading");
    ASSERT_TRUE(waitUntil([&] { return holder.state().hasError(); }));
    EXPECT_EQ(view->property("shown").toString(), "Unexpected Error / Plan expired");
    EXPECT_EQ(holder.value(), 42);  // the last data stays
    // errorText is the failure's own text form; the view shows the presented type and message
    // instead.
    EXPECT_EQ(holder.state().errorText(), "UserFailure.error(message: Plan expired)");
}

TEST(AsyncState, ThrownErrorsNewerLoadsAndGoneHolders) {
    {
        SampleNotifier holder;
        holder.async().load(throwing());
        ASSERT_TRUE(waitUntil([&] { return holder.state().hasError(); }));
        EXPECT_EQ(holder.state().errorType(), "Unexpected Error");
        // A thrown error has no failure object to print, so the text is the exception's own
        // message.
        EXPECT_EQ(holder.state().errorText(), "disk gone");
    }
    {
        // A newer load wins even when the older one answers last.
        SampleNotifier holder;
        holder.async().load(answer(60ms, QStringLiteral("late")));
        holder.async().load(answer(1ms, std::nullopt));
        ASSERT_TRUE(waitUntil([&] { return holder.state().hasData(); }));
        // The older load fails at about 60 ms. Had its answer been taken, the state would be an
        // error by the end of this wait.
        QTest::qWait(100);
        EXPECT_TRUE(holder.state().hasData());
    }
    {
        // Nothing arrives at a holder that is gone.
        auto holder = std::make_unique<SampleNotifier>();
        holder->async().load(answer(20ms, std::nullopt));
        // The load is still under way here and would answer at about 20 ms, within the wait below.
        // There is no value to compare: the test is that the late answer touches nothing.
        holder.reset();
        QTest::qWait(60);
    }
}

TEST(AsyncState, FollowsAStreamOfResultsAndErrorEvents) {
    SampleNotifier holder;
    EventStream<Result<int, UserFailure>> stream;
    auto producer = stream.weakProducer();
    holder.async().follow(stream);
    EXPECT_TRUE(holder.state().isLoading());
    producer.add(Result<int, UserFailure>(7));
    EXPECT_EQ(holder.value(), 7);
    producer.add(Result<int, UserFailure>(failure(UserFailure(UserExceptionError(QStringLiteral("no route"))))));
    EXPECT_EQ(holder.state().errorMessage(), "no route");
    // An error event comes outside any Result, unlike the failure above. Neither ends the
    // following: the 8 added next still arrives and replaces the error.
    producer.addError(QStringLiteral("core gone"));
    EXPECT_EQ(holder.state().errorText(), "core gone");
    producer.add(Result<int, UserFailure>(8));
    EXPECT_TRUE(holder.state().hasData());
    EXPECT_EQ(holder.value(), 8);
}

#include "async_state_test.moc"
