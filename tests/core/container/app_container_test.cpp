/*
 * Exercises AppContainer at two levels: directly from C++, and through QML documents that use the
 * Lease element and the app-wide singletons. The C++ tests build small services that append to a
 * shared event log, so creation and destruction order can be compared as a list of strings. Holder
 * tests register factories under a name, take and release leases, and watch the objects through
 * QPointer. The QML tests make the fixture's container the root before loading a document, then
 * compare what the view sees with what the container, the recorded keys and the collected engine
 * warnings say.
 */
#include "core/container/app_container.h"
#include "core/container/holders.h"
#include "engine/engine_holders.h"
#include "panel/panel_holders.h"
#include "shell/shell_holders.h"
#include "core/container/lease_item.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_notifier.h"
#include "core/widget/custom_toast.h"
#include "shell/window/window_notifier.h"
#include "providers.h"
#include "support/async.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "qml_modules.h"

namespace {

// Global because the static create functions have no other way to reach the test's log. It is
// valid only between SetUp and TearDown, and ServiceA and ServiceB write through it unchecked, so
// neither may be made or dropped outside that span.
std::vector<std::string> *g_events = nullptr;

struct ServiceA {
    ServiceA() { g_events->push_back("make A"); }
    ~ServiceA() { g_events->push_back("drop A"); }
    static std::unique_ptr<ServiceA> create(AppContainer &) { return std::make_unique<ServiceA>(); }
};

// Asks the container for ServiceA inside create, before its own constructor runs, which is why
// "make A" is logged ahead of "make B" even when only B was requested.
struct ServiceB {
    explicit ServiceB(ServiceA &a) : a(a) { g_events->push_back("make B"); }
    ~ServiceB() { g_events->push_back("drop B"); }
    // A plain reference that owns nothing: it stays valid for the whole life of B only because the
    // container drops the newest service first.
    ServiceA &a;
    static std::unique_ptr<ServiceB> create(AppContainer &c) { return std::make_unique<ServiceB>(c.get<ServiceA>()); }
};

// Has no static create, so a container can only supply it after provide. The virtual destructor is
// needed because a FakeGreeter is deleted through a unique_ptr to Greeter.
struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string hello() { return "real"; }
};
struct FakeGreeter : Greeter {
    std::string hello() override { return "fake"; }
};

// Each makes the other: a fault in the wiring of services.
struct CycleB;
// Only declares create here, since its body needs CycleB, which is still an incomplete type at
// this point.
struct CycleA {
    static std::unique_ptr<CycleA> create(AppContainer &c);
};
struct CycleB {
    static std::unique_ptr<CycleB> create(AppContainer &c) {
        // In the cycle this call throws, so the return below is not reached: A asks for B, B asks
        // for A, and A is still being created.
        c.get<CycleA>();
        return std::make_unique<CycleB>();
    }
};
std::unique_ptr<CycleA> CycleA::create(AppContainer &c) {
    c.get<CycleB>();
    return std::make_unique<CycleA>();
}

// Stores the key its factory was given so that a test can read it back. Without Q_OBJECT it can't
// be a qobject_cast target, hence the static_cast where the key is checked.
class Holder : public QObject {
public:
    explicit Holder(QVariant key) : key(std::move(key)) {}
    QVariant key;
};

// A holder that carries its name.
class NamedHolder : public QObject {
    Q_OBJECT
public:
    // The name registerHolder<NamedHolder> files the class under; leasing by the string "named"
    // must reach the same object.
    static constexpr const char *kHolder = "named";
    explicit NamedHolder(QVariant key) : key(std::move(key)) {}
    QVariant key;
};

// Tests that create logging services keep their container as a local variable, so it is destroyed
// before TearDown clears g_events.
class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
};

}  // namespace

TEST_F(ContainerTest, ServicesAreLazyKeptAndDroppedNewestFirst) {
    {
        AppContainer c;
        EXPECT_TRUE(events.empty());
        // B is requested first on purpose: A then comes into being only as B's dependency, and the
        // later get calls must add nothing to the log.
        auto &b = c.get<ServiceB>();
        EXPECT_EQ(&b.a, &c.get<ServiceA>());
        EXPECT_EQ(&c.get<ServiceB>(), &b);
        EXPECT_EQ(events, (std::vector<std::string>{"make A", "make B"}));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"make A", "make B", "drop B", "drop A"}));
}

TEST_F(ContainerTest, ProvideReplacesThePeerForTests) {
    AppContainer c;
    c.provide<Greeter>([](AppContainer &) -> std::unique_ptr<Greeter> { return std::make_unique<FakeGreeter>(); });
    EXPECT_EQ(c.get<Greeter>().hello(), "fake");
    // A second container shows that provide affects only the container it was called on.
    AppContainer none;
    EXPECT_THROW(none.get<Greeter>(), std::logic_error);
}

TEST_F(ContainerTest, ACycleInCreationFailsNamingTheTypes) {
    AppContainer c;
    try {
        c.get<CycleA>();
        FAIL() << "no error";
    } catch (const std::logic_error &e) {
        // An exact match on the whole chain, with the first type repeated at the end. Renaming
        // either struct or moving it out of the anonymous namespace changes this text.
        EXPECT_STREQ(e.what(), "cycle while creating: (anonymous namespace)::CycleA -> (anonymous namespace)::CycleB "
                               "-> (anonymous namespace)::CycleA");
    }
    EXPECT_FALSE(c.has<CycleA>());
    EXPECT_FALSE(c.has<CycleB>());
    c.get<ServiceB>();  // the container is still usable
    EXPECT_EQ(events, (std::vector<std::string>{"make A", "make B"}));
}

TEST_F(ContainerTest, LeasedHolderLingersAndComesBack) {
    AppContainer c;
    int made = 0;
    c.registerHolder("groups", [&](AppContainer &, const QVariant &key) { ++made; return new Holder(key); },
                     std::chrono::milliseconds(150));
    // QPointer turns null when the object is destroyed, so the test can observe the holder's end
    // without keeping it alive.
    QPointer<QObject> first;
    {
        auto lease = c.lease("groups");
        first = lease.object();
    }
    QTest::qWait(60);
    auto again = c.lease("groups");  // within the linger time: same instance
    EXPECT_EQ(again.object(), first.data());
    again.release();
    // 60 + 100 = 160 ms have now passed since the first release, more than the 150 ms linger, but
    // only about 100 ms since the second. The holder is still there only if leasing again
    // cancelled the first countdown.
    QTest::qWait(100);  // the linger restarted at the second release
    EXPECT_NE(c.peek("groups"), nullptr);
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }, 1000));
    EXPECT_EQ(c.peek("groups"), nullptr);
    auto fresh = c.lease("groups");
    EXPECT_EQ(made, 2);
}

TEST_F(ContainerTest, FamiliesKeepOneInstancePerKeyAndSharedLeases) {
    AppContainer c;
    c.registerHolder("order", [](AppContainer &, const QVariant &key) { return new Holder(key); },
                     std::chrono::milliseconds(0));
    auto a1 = c.lease("order", "T1");
    auto a2 = c.lease("order", "T1");
    auto b = c.lease("order", "T2");
    EXPECT_EQ(a1.object(), a2.object());
    EXPECT_NE(a1.object(), b.object());
    EXPECT_EQ(static_cast<Holder *>(b.object())->key.toString(), "T2");
    QPointer<QObject> t1 = a1.object();
    a1.release();
    EXPECT_NE(c.peek("order", "T1"), nullptr);  // still leased by a2
    a2.release();
    // With a zero linger the container forgets the holder within release itself, while the
    // destruction of the object is waited for separately below.
    EXPECT_EQ(c.peek("order", "T1"), nullptr);
    EXPECT_TRUE(waitUntil([&] { return t1.isNull(); }));
    EXPECT_EQ(c.liveHolderCount(), 1);
}

// Keys are values of their own type; objects are keys by identity.
TEST_F(ContainerTest, FamilyKeysCompareByTypeAndValue) {
    AppContainer c;
    c.registerHolder("order", [](AppContainer &, const QVariant &key) { return new Holder(key); },
                     std::chrono::milliseconds(0));
    QObject first, second;
    // QVariant's own comparison treats the int 42 and the double 42.0 as equal, so the key's type
    // has to count as well for these three leases to get three holders.
    auto number = c.lease("order", 42);
    auto text = c.lease("order", QString("42"));
    auto real = c.lease("order", 42.0);
    auto one = c.lease("order", QVariant::fromValue(&first));
    auto two = c.lease("order", QVariant::fromValue(&second));
    EXPECT_EQ(c.liveHolderCount(), 5);
    // The temporary lease ends with this statement. The holder survives because number still
    // leases it, so the count stays at 5.
    EXPECT_EQ(c.lease("order", 42).object(), number.object());
    EXPECT_EQ(c.lease("order", QVariant::fromValue(&first)).object(), one.object());
    EXPECT_EQ(c.liveHolderCount(), 5);
}

TEST_F(ContainerTest, LeaseOutlivingItsContainerIsHarmless) {
    auto c = std::make_unique<AppContainer>();
    c->registerHolder("x", [](AppContainer &, const QVariant &k) { return new Holder(k); }, std::chrono::seconds(5));
    auto lease = c->lease("x");
    // The container goes while a lease is still held, so the release that follows must cope with
    // its container being gone.
    c.reset();
    lease.release();  // no crash, nothing to release
    SUCCEED();
}

// Views lease through the Lease element of the application's QML module.
class LeaseViewTest : public ContainerTest {
protected:
    void SetUp() override {
        ContainerTest::SetUp();
        // SetUp runs for every test, but the QML types are registered with the process, so the
        // flag limits that to the first run.
        static bool registered = false;
        if (!registered) {
            registerQmlModules();
            registered = true;
        }
        // Must come before load, because the QML side finds its container through the root.
        // TearDown clears it before the container member is destroyed, so the root never dangles.
        AppContainer::setRoot(&container);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.setOutputWarningsToStandardError(false);
        // Gathers engine warnings in a list, with stderr output turned off above, so tests can
        // count them and check their text.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError> &list) {
            for (const auto &w : list)
                warnings << w.description();
        });
        // Stand-ins under two of the names views lease.
        container.registerHolder(Holders::name(EngineHolders::Stats), [this](AppContainer &, const QVariant &key) {
            made << key;
            return new Holder(key);
        }, std::chrono::milliseconds(0));
        // The return type is spelled out because a body that only throws would otherwise be
        // deduced as returning void.
        container.registerHolder(Holders::name(PanelHolders::Subscribe), [](AppContainer &, const QVariant &) -> QObject * {
            throw std::runtime_error("store unreachable");
        }, std::chrono::milliseconds(0));
    }
    void TearDown() override {
        AppContainer::setRoot(nullptr);
        ContainerTest::TearDown();
    }
    // The caller owns the view and must drop it before the engine. A document that fails to load
    // records a failure here and returns null, so callers assert the result before using it.
    std::unique_ptr<QObject> load(const QByteArray &body) {
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Varcel\n" + body, QUrl());
        std::unique_ptr<QObject> view(component.create());
        EXPECT_TRUE(view) << component.errorString().toStdString();
        return view;
    }
    // Declared before the engine and therefore destroyed after it.
    AppContainer container;
    QQmlEngine engine;
    QVariantList made;
    QStringList warnings;
};

TEST_F(LeaseViewTest, LeasesOnceCompleteAndWarnsInsteadOfFailing) {
    struct Case {
        const char *what;
        QByteArray qml;
        int made;                     // holders the factory made
        // An empty optional skips the key check, while an optional holding an invalid QVariant
        // demands that the factory got no key, as in the "no key" row.
        std::optional<QVariant> key;  // the key each of them got, where one is fixed
        // Can exceed made, since leases with equal keys share a holder: "same number twice" has 2
        // leases holding an object but 1 holder made.
        int objects;                  // leases that hold an object
        const char *warning;          // part of the one warning, or none
    };
    const Case cases[] = {
        {"key before holder", "Lease { key: 42; holder: EngineHolders.Stats }", 1, QVariant(42), 1, nullptr},
        {"no key", "Lease { holder: EngineHolders.Stats }", 1, QVariant(), 1, nullptr},
        {"none", "Lease { holder: Holders.None }", 0, {}, 0, nullptr},
        {"not registered", "Lease { holder: ShellHolders.Intro }", 0, {}, 0, "cannot lease holder \"intro\""},
        // A literal outside the enumeration fails to load; a number reaching it at run time warns.
        {"no such value", "Lease { property int unknown: 9999; holder: unknown }", 0, {}, 0,
         "cannot lease holder 9999: no such holder"},
        {"throwing factory", "Lease { holder: PanelHolders.Subscribe }", 0, {}, 0, "store unreachable"},
        {"two object keys",
         "QtObject { property QtObject a: QtObject {} property QtObject b: QtObject {}\n"
         "  property Lease first: Lease { holder: EngineHolders.Stats; key: a }\n"
         "  property Lease second: Lease { holder: EngineHolders.Stats; key: b } }",
         2, {}, 2, nullptr},
        {"same number twice",
         "QtObject { property Lease first: Lease { holder: EngineHolders.Stats; key: 7 }\n"
         "  property Lease second: Lease { holder: EngineHolders.Stats; key: 7 } }",
         1, QVariant(7), 2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        made.clear();
        warnings.clear();
        auto view = load(c.qml);
        ASSERT_TRUE(view);
        // findChildren leaves out the object it is called on, so the root is added for the rows
        // where the root itself is the Lease. Objects without an "object" property yield null and
        // are skipped.
        QList<QObject *> leases = view->findChildren<QObject *>();
        leases << view.get();
        int objects = 0;
        QSet<QObject *> distinct;
        for (QObject *lease : leases)
            if (auto *held = lease->property("object").value<QObject *>()) {
                ++objects;
                distinct << held;
            }
        EXPECT_EQ(objects, c.objects);
        // The same number is checked three ways: distinct objects seen by the view, holders alive
        // in the container, and factory calls. A holder made and then thrown away would show up
        // only in the last.
        EXPECT_EQ(distinct.size(), c.made);
        EXPECT_EQ(container.liveHolderCount(), c.made);
        EXPECT_EQ(made.size(), c.made);
        if (c.key)
            for (const QVariant &key : std::as_const(made))
                EXPECT_EQ(key, *c.key);
        EXPECT_EQ(warnings.size(), c.warning ? 1 : 0) << warnings.join("; ").toStdString();
        if (c.warning && !warnings.isEmpty())
            EXPECT_TRUE(warnings.first().contains(c.warning)) << warnings.first().toStdString();
        view.reset();
        EXPECT_EQ(container.liveHolderCount(), 0);  // the view went: so did its holders
    }
}

TEST_F(LeaseViewTest, ANewKeyLeasesAgainAndLetsTheOldHolderGo) {
    auto view = load("Lease { holder: EngineHolders.Stats; key: 1 }");
    ASSERT_TRUE(view);
    QPointer<QObject> first = view->property("object").value<QObject *>();
    view->setProperty("key", 2);
    EXPECT_EQ(made, (QVariantList{1, 2}));
    EXPECT_EQ(container.peek("stats", 1), nullptr);
    EXPECT_EQ(view->property("object").value<QObject *>(), container.peek("stats", 2));
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    // Nothing is registered for Intro in this test: the lease lets go of the holder for key 2,
    // reads as null and adds the single warning counted below.
    view->setProperty("holder", QVariant::fromValue(int(ShellHolders::Intro)));
    EXPECT_EQ(view->property("object").value<QObject *>(), nullptr);
    EXPECT_EQ(container.liveHolderCount(), 0);
    EXPECT_EQ(warnings.size(), 1);
}

// A family holder is leased only with a key: a view whose key arrives after it is made (or
// whose holder binding turns before its key binding) asks for the key it gets, and nothing before.
TEST_F(LeaseViewTest, AFamilyIsLeasedOnlyOnceItsKeyIsSet) {
    container.registerHolder(Holders::name(PanelHolders::OrderDetail), [this](AppContainer &, const QVariant &key) {
        made << key;
        return new Holder(key);
    }, std::chrono::milliseconds(0));
    auto view = load(R"(QtObject {
        property string tradeNo: ""
        property var planId
        property Lease byText: Lease { holder: tradeNo.length > 0 ? PanelHolders.OrderDetail : Holders.None; key: tradeNo }
        property Lease plain: Lease { holder: PanelHolders.OrderDetail; key: planId }
    })");
    ASSERT_TRUE(view);
    EXPECT_TRUE(made.isEmpty());
    // This one change feeds both the holder and the key binding of byText. Leasing between the two
    // updates would leave an extra key in made, ahead of "A".
    view->setProperty("tradeNo", QStringLiteral("A"));
    view->setProperty("planId", 7);
    EXPECT_EQ(made, (QVariantList{QStringLiteral("A"), 7}));
    // Clearing the key must not call the factory with an invalid key, so made keeps its two
    // entries.
    view->setProperty("planId", QVariant());
    EXPECT_EQ(made.size(), 2);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
}

// A view names the holder's type once and binds to its typed properties.
TEST_F(LeaseViewTest, AViewReadsARegisteredHolderTyped) {
    QTemporaryDir dir;
    container.provide<PreferencesStore>([&](AppContainer &) { return PreferencesStore::open(dir.filePath("p.json")); });
    registerProviders(container);
    auto view = load(R"(QtObject {
        property Lease lease: Lease { holder: EngineHolders.DisableExperimentalFeatureNotice }
        readonly property PreferenceHolder notice: lease.object as PreferenceHolder
        readonly property bool disabled: notice ? notice.value : true
        function disable() { return notice.updateFromVariant(true) }
    })");
    ASSERT_TRUE(view);
    // The binding falls back to true when notice is null, so false proves that the lease delivered
    // an object and that the cast to PreferenceHolder worked.
    EXPECT_EQ(view->property("disabled"), QVariant(false));
    QVariant written;
    QMetaObject::invokeMethod(view.get(), "disable", Q_RETURN_ARG(QVariant, written));
    EXPECT_EQ(written, QVariant(true));
    // The view was not told to refresh: the binding follows the holder's value, and the check
    // below confirms that the write also reached the store.
    EXPECT_EQ(view->property("disabled"), QVariant(true));
    EXPECT_EQ(container.get<PreferencesStore>().get("disable_experimental_feature_notice"),
              std::optional<PrefValue>(true));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
}

// The app-wide QML singletons are the container's own instances, owned by C++; without a
// container a view still loads and the singleton reads as nothing.
TEST_F(LeaseViewTest, AppWideSingletonsAreTheContainersInstances) {
    QTemporaryDir dir;
    container.provide<PreferencesStore>([&](AppContainer &) { return PreferencesStore::open(dir.filePath("p.json")); });
    const char *body = "QtObject { property QtObject toasts: Toasts; property QtObject window: WindowNotifier\n"
                       "  property QtObject localization: Localization }";
    auto view = load(body);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("toasts").value<QObject *>(), &container.get<ToastOverlay>());
    EXPECT_EQ(view->property("window").value<QObject *>(), &container.get<WindowNotifier>());
    EXPECT_EQ(view->property("localization").value<QObject *>(), &container.get<TranslationsProvider>());
    view.reset();
    // Gives the engine a chance to delete what it believes it owns; the singletons must survive
    // because C++ owns them.
    engine.collectGarbage();
    EXPECT_TRUE(container.has<ToastOverlay>());  // still there, still usable
    container.get<ToastOverlay>().showInfo("after the view");
    EXPECT_EQ(container.get<ToastOverlay>().count(), 1);

    AppContainer::setRoot(nullptr);
    // A new engine is needed because QML singletons are created once per engine, so the first one
    // would go on serving the instances it already has.
    QQmlEngine other;
    other.addImportPath(QStringLiteral("qrc:/qt/qml"));
    other.setOutputWarningsToStandardError(false);
    QQmlComponent component(&other);
    component.setData(QByteArray("import QtQml\nimport Varcel\n") + body, QUrl());
    std::unique_ptr<QObject> bare(component.create());
    ASSERT_TRUE(bare) << component.errorString().toStdString();
    EXPECT_EQ(bare->property("toasts").value<QObject *>(), nullptr);
}

// A holder class that names itself is leased and found by its type, under its name.
TEST_F(ContainerTest, TypedLeasesReachTheHolderByItsClass) {
    AppContainer c;
    c.registerHolder<NamedHolder>([](AppContainer &, const QVariant &key) { return new NamedHolder(key); },
                                  std::chrono::milliseconds(0));
    // Peeking must not create: nothing has been leased yet, so there is nothing to find.
    EXPECT_EQ(c.peek<NamedHolder>(), nullptr);
    HolderLease typed = c.lease<NamedHolder>(QStringLiteral("k"));
    ASSERT_TRUE(typed.as<NamedHolder>());
    EXPECT_EQ(typed.as<NamedHolder>()->key, QVariant(QStringLiteral("k")));
    HolderLease named = c.lease(QStringLiteral("named"), QStringLiteral("k"));
    EXPECT_EQ(named.object(), typed.object());
    EXPECT_EQ(c.peek<NamedHolder>(QStringLiteral("k")), typed.as<NamedHolder>());
}

#include "app_container_test.moc"
