/*
 * Drives `FFISingboxService` against a development core and compares what its streams and calls
 * deliver with what the core was asked. Calls go out through the service and `answer` waits for
 * their result, while a `Recorder` collects stream events as text. `DevCoreEnvironment` can script
 * the core's replies and keeps a trace of calls, from which the cases also take port numbers to
 * post raw messages themselves. The core is shared by the whole process, so a case that set it up
 * must stop it again. The loader cases need a process where no core library has been opened yet.
 */
#include "core/singbox/ffi/core_text.h"
#include "core/singbox/ffi/ffi_singbox_service.h"
#include "core/singbox/ffi/native_port.h"
#include "core/singbox/ffi/singbox_native_library.h"
#include "support/async.h"
#include "support/dev_core.h"
#include "support/log_capture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// Every event of a stream as text: values by their text form, errors as "error:<text>".
struct Recorder {
    // Events stand in arrival order, and what a stream replays on listening counts as the first
    // one. The callbacks hold `this`, so a recorder must not be copied or moved while it listens.
    QStringList events;
    StreamSubscription subscription;

    // `text` turns a value into the string that is recorded. It is copied into the callback, so a
    // temporary lambda is fine.
    template <class T, class F>
    void listen(const EventStream<T> &stream, F text) {
        subscription = stream.listen([this, text](const T &v) { events << text(v); },
                                     [this](const QString &e) { events << QStringLiteral("error:") + e; });
    }
    void listen(const EventStream<SingboxStatus> &stream) {
        listen(stream, [](const SingboxStatus &s) { return s.toString(); });
    }
    // Waits for at least `count` events in total, not for `count` new ones; false means the time
    // ran out. More may have arrived by then, so exact lists are compared separately.
    bool waitFor(qsizetype count, int timeoutMs = 5000) {
        return waitUntil([&] { return events.size() >= count; }, timeoutMs);
    }
};

QString statsText(const SingboxStats &) { return QStringLiteral("stats"); }
// Tags alone identify a list in the expectations: two groups give `select,auto`, and an empty list
// gives an empty string.
QString groupsText(const QList<SingboxOutboundGroup> &groups) {
    QStringList tags;
    for (const auto &g : groups)
        tags << g.tag;
    return tags.join(u',');
}

// These must match `SingboxStatus::toString()` to the letter, since statuses are compared as text.
const QString kStopped = QStringLiteral("SingboxStatus.stopped(alert: null, message: null)");
const QString kStarting = QStringLiteral("SingboxStatus.starting()");
const QString kStarted = QStringLiteral("SingboxStatus.started()");
const QString kStopping = QStringLiteral("SingboxStatus.stopping()");

// A core call's answer as text: empty when the core accepted the call, else the failure's text.
QString answer(QCoro::Task<CoreAnswer> call) {
    // `runTask` waits for the task to end, so the calls made through this helper run strictly one
    // after another. Cases about overlapping calls use `noteWhenAnswered` instead.
    const CoreAnswer answered = runTask(std::move(call));
    return answered ? QString() : answered.error();
}

class FFISingboxServiceTest : public ::testing::Test {
protected:
    // Each case starts with an initialised service; a second `init()` throws, so cases must not
    // call it on this one.
    void SetUp() override { service.init(); }
    void TearDown() override {
        // Leave the process-wide core stopped for the next case.
        if (setUp) {
            Recorder status;
            // Listening replays the latest status first. If that is already stopped it must not
            // end the wait below, hence the demand for more than one event. The outcome is not
            // checked, so teardown goes on after three seconds at the latest.
            status.listen(service.watchStatus());
            (void)answer(service.stop());
            waitUntil([&] { return status.events.last() == kStopped && status.events.size() > 1; }, 3000);
        }
        // An empty script takes the place of whatever replies the case set.
        core.script({});
    }

    void setUpCore() {
        // A failed `ASSERT` leaves only this helper, not the calling case. `setUp` then stays
        // false and `TearDown` does not try to stop the core.
        ASSERT_EQ(answer(service.setup(core.directories(), false)), QString());
        setUp = true;
    }
    // `status` must already be listening to the status stream, because the wait looks for the
    // started event in its list. Options are handed over before the start, and both must be
    // accepted.
    void startCore(Recorder &status) {
        setUpCore();
        ASSERT_EQ(answer(service.changeOptions(usableCoreOptions())), QString());
        ASSERT_EQ(answer(service.start(core.writeConfig(), false)), QString());
        ASSERT_TRUE(waitUntil([&] { return status.events.contains(kStarted); }));
    }
    // The port is the second argument of the traced start call. The first match wins, so after a
    // client has been started again this still gives the old port; 0 means no start has been
    // traced yet.
    qint64 commandPort(int command) const {
        for (const auto &call : core.trace("startCommandClient"))
            if (call["args"][0] == command)
                return call["args"][1].get<qint64>();
        return 0;
    }

    // Declared before the service, so the environment exists when the service is built and
    // outlasts it on destruction.
    DevCoreEnvironment core;
    FFISingboxService service;
    bool setUp = false;
};

}  // namespace

TEST_F(FFISingboxServiceTest, StatusStreamStartsStoppedAndSetupNeedsInit) {
    Recorder first;
    first.listen(service.watchStatus());
    EXPECT_EQ(first.events, QStringList{kStopped});  // at once, before any setup
    EXPECT_TRUE(service.watchStatus().sameAs(service.watchStatus()));
    EXPECT_THROW(service.init(), std::logic_error);

    // Without `init()`, `setup` throws from the call itself, before there is a task to wait for.
    // The empty trace then shows that neither this nor the listening above reached the core.
    FFISingboxService fresh;
    EXPECT_THROW(fresh.setup(core.directories(), false), std::logic_error);
    EXPECT_TRUE(core.trace().empty());
}

TEST_F(FFISingboxServiceTest, OptionsAcceptedAndRefusedAndEverySetupCallsSetupOnceFirst) {
    setUpCore();
    // Repeating the setup is allowed, and the second round goes through the same pair of calls
    // rather than being skipped.
    setUpCore();
    std::vector<std::string> calls;
    for (const auto &c : core.trace())
        calls.push_back(c["call"]);
    EXPECT_EQ(calls, (std::vector<std::string>{"setupOnce", "setup", "setupOnce", "setup"}));
    const json setupArgs = core.trace("setup")[0]["args"];
    EXPECT_EQ(setupArgs[0], core.directories().baseDir.toStdString());
    // The fourth argument is the port on which the core posts statuses; other cases read it from
    // here. The `false` passed to `setup` arrives as the integer 0.
    EXPECT_GT(setupArgs[3].get<qint64>(), 0);
    EXPECT_EQ(setupArgs[4], 0);

    // The default set has blank DNS addresses: the core's own text comes back unchanged.
    const QString refused = answer(service.changeOptions(SingboxConfigOption{}));
    EXPECT_FALSE(refused.isEmpty());
    // The trace keeps the core's answer beside the arguments, so the expected text need not be
    // written out here.
    EXPECT_EQ(refused, QString::fromStdString(core.trace("changeConfigOptions").back()["answer"]));

    EXPECT_EQ(answer(service.changeOptions(usableCoreOptions())), QString());
}

TEST_F(FFISingboxServiceTest, StartRestartStopGiveTheStatusSequence) {
    Recorder status;
    status.listen(service.watchStatus());
    startCore(status);
    EXPECT_EQ(status.events, (QStringList{kStopped, kStarting, kStarted}));

    ASSERT_EQ(answer(service.restart(core.writeConfig(), true)), QString());
    // Three events were there before, and a restart adds stopping, starting and started: six in
    // all. The stop below adds two more, making eight.
    ASSERT_TRUE(status.waitFor(6));
    EXPECT_EQ(status.events.mid(3), (QStringList{kStopping, kStarting, kStarted}));
    EXPECT_EQ(core.trace("restart")[0]["args"][1], 1);

    ASSERT_EQ(answer(service.stop()), QString());
    ASSERT_TRUE(status.waitFor(8));
    EXPECT_EQ(status.events.mid(6), (QStringList{kStopping, kStopped}));

    // A late listener first receives only the latest status.
    Recorder late;
    late.listen(service.watchStatus());
    EXPECT_EQ(late.events, QStringList{kStopped});
}

TEST_F(FFISingboxServiceTest, StopWithAnAlertArrivesAsStoppedWithAlertAndMessage) {
    Recorder status;
    status.listen(service.watchStatus());
    setUpCore();
    ASSERT_EQ(answer(service.changeOptions(usableCoreOptions())), QString());
    // The file holds nothing but white space. The core still accepts the call with an empty
    // answer; the failure is reported only through the status stream.
    ASSERT_EQ(answer(service.start(core.writeConfig(QStringLiteral("empty.json"), "  \n"), false)), QString());
    ASSERT_TRUE(status.waitFor(3));
    EXPECT_EQ(status.events[1], kStarting);
    EXPECT_EQ(status.events[2], QStringLiteral("SingboxStatus.stopped(alert: SingboxAlert.emptyConfiguration, "
                                               "message: the configuration file is empty)"));
}

TEST_F(FFISingboxServiceTest, BadStatusMessagesAreErrorEventsAndTheStreamGoesOn) {
    Recorder status;
    status.listen(service.watchStatus());
    // The scripted stop posts three texts. The lower-case `stopped` is refused, so status names
    // are case-sensitive, whereas `EMPTYconfiguration` is still recognised as an alert.
    core.script({{{"call", "stop"},
                  {"post",
                   {{{"text", R"({"status":"stopped"})"}},
                    {{"text", "not json"}},
                    {{"text", R"({"status":"Stopped","alert":"EMPTYconfiguration","message":"m"})"}}}}}});
    setUpCore();
    ASSERT_EQ(answer(service.stop()), QString());
    const QString last = QStringLiteral("SingboxStatus.stopped(alert: SingboxAlert.emptyConfiguration, message: m)");
    ASSERT_TRUE(waitUntil([&] { return status.events.contains(last); }, 5000)) << status.events.join('\n').toStdString();
    // The stop's own status may come first on a busy machine: the three posted texts follow
    // each other, in order.
    const qsizetype first = status.events.indexOf(QStringLiteral(R"(error:unexpected status [{"status":"stopped"}])"));
    // Index 0 is the status replayed on listening, so the first posted text can stand at 1 at the
    // earliest.
    ASSERT_GE(first, 1);
    ASSERT_EQ(status.events.indexOf(last), first + 2);
    EXPECT_TRUE(status.events[first + 1].startsWith(QStringLiteral("error:[json.exception.parse_error")));

    // A text that is not UTF-8 is no status; the error is what a new listener gets first.
    const qint64 statusPort = core.trace("setup")[0]["args"][3];
    // `post` returns 1 when the port takes the message and 0 when it is closed.
    ASSERT_EQ(ReceivePort::post(statusPort, "\xff\xfe"), 1);
    ASSERT_TRUE(waitUntil([&] { return status.events.last() == QStringLiteral("error:invalid type"); }, 5000));
    Recorder late;
    late.listen(service.watchStatus());
    EXPECT_EQ(late.events, QStringList{QStringLiteral("error:invalid type")});
}

// Whatever the core sends, a log line or an error carries at most a few KiB of it, and a
// message nested too deep is refused before anything reads it.
TEST_F(FFISingboxServiceTest, HugeAndDeepCoreTextsAreBoundedInLogsAndErrors) {
    ScopedLogCapture logs;
    Recorder status;
    status.listen(service.watchStatus());
    setUpCore();
    const qint64 statusPort = core.trace("setup")[0]["args"][3];
    const QByteArray deep = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    ASSERT_EQ(ReceivePort::post(statusPort, deep.constData()), 1);
    // An ordinary status after the refused one shows that the stream survives. The three events
    // are the replayed stop, the depth error and this status.
    ASSERT_EQ(ReceivePort::post(statusPort, R"({"status":"Starting"})"), 1);
    ASSERT_TRUE(status.waitFor(3));
    EXPECT_EQ(status.events.mid(1), (QStringList{"error:nested deeper than 64 levels", kStarting}));

    Recorder stats;
    stats.listen(service.watchStats(), statsText);
    // The first event proves that the client has been started; before that `commandPort(1)` could
    // still be 0.
    ASSERT_TRUE(stats.waitFor(1));
    const QByteArray huge(16 * 1024 * 1024, 'x');
    // The `error:` prefix marks the rest as error text and is taken off before the cut, so the
    // count of cut bytes below is based on `huge` alone.
    ASSERT_EQ(ReceivePort::post(commandPort(1), "error:" + huge), 1);
    ASSERT_EQ(ReceivePort::post(commandPort(1), "\xff" + huge), 1);
    // Ordinary statistics may arrive in between, so only the errors are picked out, afresh on each
    // call.
    const auto errors = [&] { return stats.events.filter(QRegularExpression(QStringLiteral("^error:"))); };
    ASSERT_TRUE(waitUntil([&] { return errors().size() == 2; }));
    // Leaves 128 characters for the fixed wording and the cut note around an excerpt.
    const qsizetype bound = kCoreTextLimit + 128;
    EXPECT_TRUE(errors()[0].startsWith(QStringLiteral("error:xxx")));
    EXPECT_TRUE(errors()[0].endsWith(QStringLiteral("… [cut %1 bytes]").arg(huge.size() - kCoreTextLimit)));
    EXPECT_EQ(errors()[1], QStringLiteral("error:invalid type"));
    for (const LogRecord &record : logs->records) {
        EXPECT_LT(record.message.size(), bound) << record.message.left(80).toStdString();
        EXPECT_LT(record.error.value_or(QString()).size(), bound);
    }
    EXPECT_EQ(logs->messages("FFISingboxService").filter(QStringLiteral("[cut ")).size(), 2);

    core.script({{{"call", "stop"}, {"answer", std::string(1024 * 1024, 'y')}}});
    const QString refused = answer(service.stop());
    // Without this, the stop in `TearDown` would get the scripted refusal too.
    core.script({});
    EXPECT_LT(refused.size(), bound);
    EXPECT_TRUE(refused.endsWith(QStringLiteral("[cut %1 bytes]").arg(1024 * 1024 - kCoreTextLimit)));
}

TEST_F(FFISingboxServiceTest, StatsStreamIsSharedAndStopsWithItsLastListener) {
    ScopedLogCapture logs;
    Recorder status;
    status.listen(service.watchStatus());
    startCore(status);

    const auto stream = service.watchStats();
    // While the stream is in use, asking again gives the same one, so two listeners cost a single
    // client in the core.
    EXPECT_TRUE(service.watchStats().sameAs(stream));
    Recorder a, b;
    a.listen(stream, statsText);
    b.listen(service.watchStats(), statsText);
    ASSERT_TRUE(a.waitFor(1));
    ASSERT_TRUE(b.waitFor(1));
    EXPECT_EQ(core.trace("startCommandClient").size(), 1u);
    // Read now, because the check after the last cancel needs the number of the port that was
    // closed.
    const qint64 port = commandPort(1);

    a.subscription.cancel();
    EXPECT_TRUE(core.trace("stopCommandClient").empty());
    b.subscription.cancel();
    // The client is stopped asynchronously after the last listener leaves, so the trace has to be
    // awaited.
    ASSERT_TRUE(waitUntil([&] { return core.trace("stopCommandClient").size() == 1; }));
    EXPECT_EQ(core.trace("stopCommandClient")[0]["args"][0], 1);
    EXPECT_EQ(ReceivePort::post(port, "{}"), 0);  // the port is closed
    EXPECT_TRUE(logs->messages("FFISingboxService").contains("stopping stats command client"));

    Recorder again;
    const auto next = service.watchStats();
    // A stream that lost its last listener is not revived: the next request gets a new stream and
    // a second client.
    EXPECT_FALSE(next.sameAs(stream));
    again.listen(next, statsText);
    ASSERT_TRUE(again.waitFor(1));
    EXPECT_EQ(core.trace("startCommandClient").size(), 2u);
}

TEST_F(FFISingboxServiceTest, CommandMessagesErrorsAndWrongKinds) {
    ScopedLogCapture logs;
    setUpCore();
    // The text goes to the port given in the start call's own arguments, so the error arrives
    // without the case having to know the port.
    core.script({{{"call", "startCommandClient"},
                  {"command", 1},
                  {"answer", ""},
                  {"post", {{{"to", "arg"}, {"text", "error: boom"}}}}}});
    Recorder stats;
    stats.listen(service.watchStats(), [](const SingboxStats &s) { return s.toString(); });
    ASSERT_TRUE(stats.waitFor(1));
    // One at a time: of messages that arrive together only the newest is read.
    for (const char *text : {R"({"uplink":1})", "[]",
                             R"({"connections-in":1,"connections-out":2,"uplink":3.9,"downlink":4,"uplink-total":5,)"
                             R"("downlink-total":6})"}) {
        // Waiting for one more event than before ensures that a message has been dealt with before
        // the next is posted.
        const qsizetype before = stats.events.size();
        ASSERT_EQ(ReceivePort::post(commandPort(1), text), 1);
        ASSERT_TRUE(stats.waitFor(before + 1));
    }
    EXPECT_EQ(stats.events[0], QStringLiteral("error: boom"));
    EXPECT_TRUE(stats.events[1].startsWith(QStringLiteral("error:missing \"connections-in\"")));
    EXPECT_TRUE(stats.events[2].startsWith(QStringLiteral("error:statistics must be an object")));
    EXPECT_EQ(stats.events[3], QStringLiteral("SingboxStats(connectionsIn: 1, connectionsOut: 2, uplink: 3, "
                                              "downlink: 4, uplinkTotal: 5, downlinkTotal: 6)"));
    // The byte 0xC3 opens a two-byte character but 0x28 cannot continue it, so the text is not
    // valid UTF-8.
    ASSERT_EQ(ReceivePort::post(commandPort(1), "\xc3\x28"), 1);
    ASSERT_TRUE(stats.waitFor(5));
    EXPECT_EQ(stats.events[4], QStringLiteral("error:invalid type"));

    const QStringList lines = logs->messages("FFISingboxService");
    EXPECT_TRUE(lines.contains("[service stats client] error received: error: boom"));
    EXPECT_EQ(lines.filter("[service stats client] unexpected type, msg: ").size(), 1);
}

// Groups messages are read off the UI thread, one at a time: of those that arrive while one is
// read only the newest is kept, so a burst costs the window one list, not one per message.
TEST_F(FFISingboxServiceTest, OfMessagesArrivingTogetherTheNewestWins) {
    setUpCore();
    // The start is accepted but posts nothing, so the events come only from the messages below.
    core.script({{{"call", "startCommandClient"}, {"command", 5}, {"answer", ""}}});
    Recorder groups;
    groups.listen(service.watchGroups(), groupsText);
    // The start call is made asynchronously, and until it is traced there is no port to post to.
    ASSERT_TRUE(waitUntil([&] { return commandPort(5) != 0; }));
    for (int i = 0; i < 50; ++i) {
        const QByteArray text = R"([{"tag":"g)" + QByteArray::number(i) + R"(","selected":"a","items":[]}])";
        ASSERT_EQ(ReceivePort::post(commandPort(5), text.constData()), 1);
    }
    ASSERT_TRUE(waitUntil([&] { return groups.events.contains(QStringLiteral("g49")); }));
    QTest::qWait(50);
    // While `g0` is being read, `g1` to `g48` each give way to a newer message and `g49` is left.
    // The short wait before this would let a surplus list show up.
    EXPECT_EQ(groups.events, (QStringList{"g0", "g49"}));

    // A later message is read again as usual; so is an error, in its turn.
    ASSERT_EQ(ReceivePort::post(commandPort(5), "error: later"), 1);
    ASSERT_TRUE(groups.waitFor(3));
    EXPECT_EQ(groups.events.last(), QStringLiteral("error: later"));
}

// A refused start is an error event, for a listener that comes after it too; the next call
// asks the core again.
TEST_F(FFISingboxServiceTest, RefusedStartIsAnErrorEventAndALaterCallTriesAgain) {
    ScopedLogCapture logs;
    setUpCore();
    // `times` limits the refusal to one start, so the second call below gets the core's own reply.
    core.script({{{"call", "startCommandClient"}, {"command", 5}, {"times", 1}, {"answer", "no groups today"}}});
    const auto refused = service.watchGroups();
    const QString line = QStringLiteral("error starting group command: no groups today");
    // Nobody listens yet, so the log line is the sign that the refusal has arrived. The port is
    // closed by then, though the trace still holds its number.
    ASSERT_TRUE(waitUntil([&] { return logs->messages("FFISingboxService.watchGroups").contains(line); }));
    EXPECT_EQ(ReceivePort::post(commandPort(5), "[]"), 0);
    Recorder late;
    // The refused stream keeps its error and replays it at once.
    late.listen(refused, groupsText);
    EXPECT_EQ(late.events, QStringList{QStringLiteral("error:no groups today")});

    Recorder groups;
    // Asking the service again, instead of listening to `refused`, is what causes the second
    // start.
    groups.listen(service.watchGroups(), groupsText);
    ASSERT_TRUE(groups.waitFor(1));
    EXPECT_EQ(groups.events[0], QString());  // not running: no groups
    EXPECT_EQ(core.trace("startCommandClient").size(), 2u);
}

TEST_F(FFISingboxServiceTest, ActiveGroupsGetAStreamEachOverOneClient) {
    Recorder status;
    status.listen(service.watchStatus());
    startCore(status);

    Recorder first, second;
    const auto a = service.watchActiveGroups();
    first.listen(a, groupsText);
    ASSERT_TRUE(first.waitFor(1));
    EXPECT_EQ(first.events[0], QStringLiteral("select,auto"));
    const auto b = service.watchActiveGroups();
    // Unlike the statistics, active groups give each caller a stream of its own, while one client
    // in the core feeds them all.
    EXPECT_FALSE(a.sameAs(b));
    second.listen(b, groupsText);
    EXPECT_EQ(second.events, QStringList{QStringLiteral("select,auto")});  // the latest list first
    EXPECT_EQ(core.trace("startCommandClient").size(), 1u);

    first.subscription.cancel();
    EXPECT_TRUE(core.trace("stopCommandClient").empty());  // the other listener keeps its stream

    // Choosing another outbound makes the core send a fresh list, which proves that the remaining
    // stream is still fed after the first was cancelled.
    ASSERT_EQ(answer(service.selectOutbound(QStringLiteral("select"), QStringLiteral("direct-out"))), QString());
    ASSERT_TRUE(second.waitFor(2));
    second.subscription.cancel();
    ASSERT_TRUE(waitUntil([&] { return core.trace("stopCommandClient").size() == 1; }));
    // The client is stopped only with the last listener, under the command number it was started
    // with.
    EXPECT_EQ(core.trace("stopCommandClient")[0]["args"][0], 13);
}

TEST_F(FFISingboxServiceTest, ActiveGroupsKeptBeforeTheFirstListenerArriveOnce) {
    setUpCore();
    core.script({{{"call", "startCommandClient"},
                  {"command", 13},
                  {"answer", ""},
                  {"post", {{{"to", "arg"}, {"text", R"([{"tag":"kept","selected":"a"}])"}}}}}});
    // The start is made by this call, not by listening, so the list can arrive early and has to be
    // kept.
    const auto stream = service.watchActiveGroups();
    // The list reaches the port before anyone listens.
    ASSERT_TRUE(waitUntil([&] { return !core.trace("startCommandClient").empty(); }));
    QTest::qWait(20);
    Recorder groups;
    groups.listen(stream, groupsText);
    ASSERT_TRUE(groups.waitFor(1));
    // Gives a second delivery of the kept list time to appear; it must arrive once.
    QTest::qWait(20);
    EXPECT_EQ(groups.events, QStringList{QStringLiteral("kept")});
}

TEST_F(FFISingboxServiceTest, AnswersArePassedOnWordForWord) {
    ScopedLogCapture logs;
    setUpCore();
    // A single space is not empty, so it counts as a refusal, and it must come back untrimmed.
    core.script({{{"call", "stop"}, {"answer", " "}}});
    EXPECT_EQ(answer(service.stop()), QStringLiteral(" "));
    core.script({});

    // Non-ASCII arguments reach the core as their UTF-8 bytes.
    const QString path = core.path(QStringLiteral("配置.json"));
    // The file to check does not exist, so an error is expected; what matters is the path recorded
    // in the trace.
    EXPECT_FALSE(answer(service.validateConfigByPath(path, core.path(QStringLiteral("缺少.txt")), false)).isEmpty());
    EXPECT_EQ(core.trace("parse")[0]["args"][0], path.toStdString());
    (void)answer(service.start(QStringLiteral("/nowhere.json"), true));
    // The flag passed to `start` is true while the line reads false: the log states its inverse.
    EXPECT_TRUE(logs->messages("FFISingboxService").contains("starting, memory limit: [false]"));
}

namespace {
// Records that an answer came, not whether it was a success. The task and name are taken by value
// so they live in the coroutine, which runs on after callers drop the returned task. `answered` is
// only pointed to and must outlive it.
QCoro::Task<void> noteWhenAnswered(QCoro::Task<CoreAnswer> call, QString name, QStringList *answered) {
    co_await std::move(call);
    *answered << name;
}

// A Clash profile of `count` proxies, which the core takes a while to check.
QByteArray largeClashProfile(int count) {
    QByteArray text = "proxies:\n";
    for (int i = 0; i < count; ++i)
        text += "  - {name: \"n" + QByteArray::number(i) + "\", type: ss, server: s.example.com, port: 8388, "
                "cipher: aes-256-gcm, password: pw}\n";
    return text;
}
}  // namespace

// Calls made one after the other without waiting reach the core and answer in that order.
TEST_F(FFISingboxServiceTest, CallsReachTheCoreAndAnswerInTheOrderMade) {
    setUpCore();
    const QString config = core.writeConfig();
    QStringList answered;
    // None of these is awaited, so all five are pending together. Later calls rely on earlier
    // ones, such as the start on the options.
    noteWhenAnswered(service.validateConfigByPath(core.path("checked.json"), config, false), "parse", &answered);
    noteWhenAnswered(service.changeOptions(usableCoreOptions()), "changeConfigOptions", &answered);
    noteWhenAnswered(service.start(config, false), "start", &answered);
    noteWhenAnswered(service.urlTest(QStringLiteral("auto")), "urlTest", &answered);
    noteWhenAnswered(service.stop(), "stop", &answered);
    EXPECT_TRUE(answered.isEmpty());  // never on the caller's stack
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 5; }));
    const QStringList made{"parse", "changeConfigOptions", "start", "urlTest", "stop"};
    EXPECT_EQ(answered, made);
    QStringList reached;
    // The setup calls are in the trace too, so it is reduced to the five names before the order is
    // compared.
    for (const auto &call : core.trace())
        if (made.contains(QString::fromStdString(call["call"])))
            reached << QString::fromStdString(call["call"]);
    EXPECT_EQ(reached, made);
}

// A long check runs off the UI thread: the loop keeps turning until it answers.
TEST_F(FFISingboxServiceTest, TheLoopKeepsTurningWhileTheCoreChecksAProfile) {
    const QString profile = core.writeConfig(QStringLiteral("clash.yaml"), largeClashProfile(5000));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // Ticks are counted only when the event loop turns. With one due every 5 ms, five of them need
    // a check of roughly 25 ms, which is why the profile is so large.
    ticker.start(5);
    EXPECT_EQ(answer(service.validateConfigByPath(core.path("checked.json"), profile, false)), QString());
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(QFile::exists(core.path("checked.json")));
}

// Destroyed with a call running and one queued: the queued one never reaches the core, the
// running one is waited for, and neither answer arrives afterwards.
TEST_F(FFISingboxServiceTest, DestroyedServiceMakesNoMoreCallsAndAnswersNone) {
    const QString profile = core.writeConfig(QStringLiteral("clash.yaml"), largeClashProfile(5000));
    QStringList answered;
    {
        // The inner block sets the moment of destruction. `answered` stands outside it, so a late
        // answer could still be recorded and seen.
        FFISingboxService doomed;
        noteWhenAnswered(doomed.validateConfigByPath(core.path("checked.json"), profile, false), "parse", &answered);
        noteWhenAnswered(doomed.changeOptions(usableCoreOptions()), "changeConfigOptions", &answered);
        // The check must have begun by now and still be running when the block ends; the 5000
        // proxies keep it busy past these 20 ms.
        QTest::qWait(20);  // the check begins
    }
    // Turns the loop after the destruction, so that an answer still on its way would be delivered
    // and noticed.
    QTest::qWait(50);
    EXPECT_TRUE(answered.isEmpty());
    EXPECT_TRUE(core.trace("changeConfigOptions").empty());
}

// The loader hands back a library it has opened under the same name, so these cases run in
// a fresh process of this test binary.
TEST(SingboxNativeLibraryTest, MissingLibraryAndMissingSymbolFailWithTheLoadersError) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable lets the case below run; in an ordinary run of all tests it skips itself.
    env.insert(QStringLiteral("VARCEL_FRESH_PROCESS"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SingboxNativeLibraryFreshProcess.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is also 0 when a test is skipped or the filter matches none, so the output
    // must confirm that one test really passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST(SingboxNativeLibraryFreshProcess, MissingLibraryAndMissingSymbol) {
    if (!qEnvironmentVariableIsSet("VARCEL_FRESH_PROCESS"))
        GTEST_SKIP() << "runs in a fresh process only";
    QTemporaryDir empty;
    {
        DevCoreEnvironment core(empty.path());
        FFISingboxService service;
        service.init();
        const QString missing = QStringLiteral("libcore/libcore.so: cannot open shared object file: No such file or directory");
        // The library is opened on the first call that needs it, so even a stop without any setup
        // gives the loader's message.
        EXPECT_EQ(answer(service.stop()), missing);
        Recorder stats;
        stats.listen(service.watchStats(), statsText);
        ASSERT_TRUE(stats.waitFor(1));
        // The same failure reaches a stream as an error event, so a listener learns of it without
        // making a call.
        EXPECT_EQ(stats.events, QStringList{"error:" + missing});
        EXPECT_TRUE(core.trace().empty());
    }
    // A library without the core's functions.
    QDir(empty.path()).mkpath(QStringLiteral("libcore"));
    // The link puts a real library where the core is expected: opening it succeeds and the lookup
    // of a function fails instead.
    ASSERT_TRUE(QFile::link(QStringLiteral(VARCEL_BINARY_DIR "/bin/libApp.so"), empty.filePath("libcore/libcore.so")));
    DevCoreEnvironment core(empty.path());
    FFISingboxService service;
    service.init();
    const QString refused = answer(service.setup(core.directories(), false));
    // `setupOnce` is the first function a setup calls, so it is the one reported. The loader's
    // text may name the file as well, so only this part is compared.
    EXPECT_TRUE(refused.contains(QStringLiteral("undefined symbol: setupOnce"))) << refused.toStdString();
}
