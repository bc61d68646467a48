#include "core/container/app_container.h"
#include "core/container/lease_item.h"
#include "support/async.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

namespace {

std::vector<std::string> *g_events = nullptr;

struct ServiceA {
    ServiceA() { g_events->push_back("make A"); }
    ~ServiceA() { g_events->push_back("drop A"); }
    static std::unique_ptr<ServiceA> create(AppContainer &) { return std::make_unique<ServiceA>(); }
};

struct ServiceB {
    explicit ServiceB(ServiceA &a) : a(a) { g_events->push_back("make B"); }
    ~ServiceB() { g_events->push_back("drop B"); }
    ServiceA &a;
    static std::unique_ptr<ServiceB> create(AppContainer &c) { return std::make_unique<ServiceB>(c.get<ServiceA>()); }
};

struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string hello() { return "real"; }
};
struct FakeGreeter : Greeter {
    std::string hello() override { return "fake"; }
};

// Each makes the other: a fault in the wiring of services.
struct CycleB;
struct CycleA {
    static std::unique_ptr<CycleA> create(AppContainer &c);
};
struct CycleB {
    static std::unique_ptr<CycleB> create(AppContainer &c) {
        c.get<CycleA>();
        return std::make_unique<CycleB>();
    }
};
std::unique_ptr<CycleA> CycleA::create(AppContainer &c) {
    c.get<CycleB>();
    return std::make_unique<CycleA>();
}

class Holder : public QObject {
public:
    explicit Holder(QVariant key) : key(std::move(key)) {}
    QVariant key;
};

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
    AppContainer none;
    EXPECT_THROW(none.get<Greeter>(), std::logic_error);
}

TEST_F(ContainerTest, ACycleInCreationFailsNamingTheTypes) {
    AppContainer c;
    try {
        c.get<CycleA>();
        FAIL() << "no error";
    } catch (const std::logic_error &e) {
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
    QPointer<QObject> first;
    {
        auto lease = c.lease("groups");
        first = lease.object();
    }
    QTest::qWait(60);
    auto again = c.lease("groups");  // within the linger time: same instance
    EXPECT_EQ(again.object(), first.data());
    again.release();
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
    auto number = c.lease("order", 42);
    auto text = c.lease("order", QString("42"));
    auto real = c.lease("order", 42.0);
    auto one = c.lease("order", QVariant::fromValue(&first));
    auto two = c.lease("order", QVariant::fromValue(&second));
    EXPECT_EQ(c.liveHolderCount(), 5);
    EXPECT_EQ(c.lease("order", 42).object(), number.object());
    EXPECT_EQ(c.lease("order", QVariant::fromValue(&first)).object(), one.object());
    EXPECT_EQ(c.liveHolderCount(), 5);
}

TEST_F(ContainerTest, LeaseOutlivingItsContainerIsHarmless) {
    auto c = std::make_unique<AppContainer>();
    c->registerHolder("x", [](AppContainer &, const QVariant &k) { return new Holder(k); }, std::chrono::seconds(5));
    auto lease = c->lease("x");
    c.reset();
    lease.release();  // no crash, nothing to release
    SUCCEED();
}

TEST_F(ContainerTest, QmlViewLeasesWhileItExists) {
    AppContainer c;
    AppContainer::setRoot(&c);
    c.registerHolder("stats", [](AppContainer &, const QVariant &k) { return new Holder(k); }, std::chrono::milliseconds(0));
    qmlRegisterType<LeaseItem>("LeaseTest", 1, 0, "Lease");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport LeaseTest\nLease { holder: \"stats\" }", QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_NE(view->property("object").value<QObject *>(), nullptr);
    EXPECT_NE(c.peek("stats"), nullptr);
    view.reset();
    EXPECT_EQ(c.peek("stats"), nullptr);
    AppContainer::setRoot(nullptr);
}
