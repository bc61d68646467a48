/*
 * Checks the preferences from the JSON file upward: the store, batches of changes, typed entries
 * with a default and a validator, and holders that keep a current value and signal when it
 * changes. A holder writes through its entry to the store, and a change made there by any path
 * shows in the holders of that key. Bad input or a refused write ends in a default, a false result
 * or a log line, not in an exception. What was really saved is seen by opening the file in a
 * second store or by reading its bytes.
 */
#include "core/preferences/auto_dispose_preference.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_entry.h"
#include "core/preferences/preferences_store.h"
#include "support/disk_syncs.h"
#include "support/log_capture.h"
#include "support/refused_writes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Names QList<int> for ListsAndUnsupportedKinds, the one test with an entry of that type. A
// specialisation has to stand before the first use that would instantiate the template, so it
// stays above the tests.
template <>
struct TypeNameOf<QList<int>> {
    static QString name() { return "List<int>"; }
};

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { store = PreferencesStore::open(dir.filePath("prefs.json")); }
    // A second store on the same file knows only what has reached the disk; values the first one
    // still holds back are absent from it.
    std::unique_ptr<PreferencesStore> reopen() { return PreferencesStore::open(dir.filePath("prefs.json")); }
    // A file that cannot be opened gives empty bytes, the same as an empty file, so tests that
    // need the difference also ask QFile::exists.
    QByteArray fileBytes(const QString &name = "prefs.json") const {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The assertion returns from this helper only, and the calling test goes on. The file is
    // closed on return, so a store opened next finds the bytes in place.
    void writeFile(const QByteArray &bytes) const {
        QFile file(dir.filePath("prefs.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Declared before the store so that it is destroyed after it: a store may still write its file
    // when it goes.
    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> store;
    ScopedLogCapture logs;
};

TEST_F(PreferencesTest, EveryKindSurvivesAReopenWithItsKind) {
    store->set("s", QString("text"));
    store->set("b", true);
    store->set("i", qint64(2334));
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a JSON number
    // read as a double would turn it into 9007199254740992.
    store->set("big", qint64(9007199254740993LL));
    store->set("d", 2.0);
    store->set("l", QStringList{"a", "b"});
    const auto again = reopen();
    EXPECT_EQ(std::get<QString>(*again->get("s")), "text");
    EXPECT_EQ(std::get<bool>(*again->get("b")), true);
    EXPECT_EQ(std::get<qint64>(*again->get("i")), 2334);
    EXPECT_EQ(std::get<qint64>(*again->get("big")), 9007199254740993LL);
    EXPECT_EQ(std::get<double>(*again->get("d")), 2.0);  // a whole real stays a real
    EXPECT_EQ(std::get<QStringList>(*again->get("l")), (QStringList{"a", "b"}));
}

TEST_F(PreferencesTest, UnreadableFilesAreKeptAsideEachUnderItsOwnName) {
    store.reset();
    // Broken syntax, valid JSON whose top level is no object, and an empty file are all treated as
    // unreadable.
    const QByteArray files[] = {"{not json", "[1, 2]", ""};
    for (const QByteArray &bytes : files) {
        writeFile(bytes);
        const auto again = reopen();
        EXPECT_TRUE(again->keys().isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("prefs.json")));
    }
    // The first file set aside takes the bare suffix and later ones count up from 1, so an earlier
    // copy is not overwritten.
    EXPECT_EQ(fileBytes("prefs.json.corrupt"), files[0]);
    EXPECT_EQ(fileBytes("prefs.json.corrupt.1"), files[1]);
    EXPECT_EQ(fileBytes("prefs.json.corrupt.2"), files[2]);
}

TEST_F(PreferencesTest, ValuesOfKindsNotReadAreKeptInTheFile) {
    store.reset();
    // Under "tagged" the "double" member holds text, and "both" has two type members at once;
    // neither is read as a number.
    writeFile(R"({"nothing": null, "object": {"a": 1}, "numbers": [1, 2], "tagged": {"double": "x"},
                 "both": {"int": "5", "double": 5}, "numbers2": [3], "flag": true})");
    const auto again = reopen();
    // Of the seven entries in the file only one is a value the store can read, so the others are
    // missing from keys() and get() although they stay on disk.
    EXPECT_EQ(again->keys(), QStringList{"flag"});
    EXPECT_EQ(again->get("numbers"), std::nullopt);
    ASSERT_TRUE(again->set("other", QString("x")));
    ASSERT_TRUE(again->set("numbers2", QStringList{"a"}));  // a write replaces what was kept
    ASSERT_TRUE(again->remove("object"));                  // and so does a removal
    // Comparing parsed objects leaves the order of keys and the spacing out of the test.
    const QJsonObject saved = QJsonDocument::fromJson(fileBytes()).object();
    const QJsonObject expected = QJsonDocument::fromJson(R"({"nothing": null, "numbers": [1, 2],
        "tagged": {"double": "x"}, "both": {"int": "5", "double": 5}, "numbers2": ["a"], "flag": true,
        "other": "x"})").object();
    EXPECT_EQ(saved, expected);
}

TEST_F(PreferencesTest, FileIsOwnerOnlyWhenMadeAndWhenRewritten) {
    // A failed stat gives 0, which cannot be mistaken for 0600. The mask drops the file type bits
    // and keeps the permissions.
    const auto mode = [&] {
        struct stat info {};
        return ::stat(QFile::encodeName(dir.filePath("prefs.json")).constData(), &info) == 0 ? info.st_mode & 0777 : 0u;
    };
    ASSERT_TRUE(store->set("a", true));
    EXPECT_EQ(mode(), 0600u);
    ::chmod(QFile::encodeName(dir.filePath("prefs.json")).constData(), 0644);
    // The value has to differ from the stored one: setting true again would write nothing and
    // leave the mode at 0644.
    ASSERT_TRUE(store->set("a", false));
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(PreferencesTest, AChangeThatChangesNothingWritesNothing) {
    QSignalSpy changes(store.get(), &PreferencesStore::changed);
    EXPECT_TRUE(store->remove("absent"));
    // The two steps cancel out, so the commit has nothing to save and still reports success.
    PreferencesBatch batch(*store);
    batch.set("a", true);
    batch.remove("a");
    EXPECT_TRUE(batch.commit());
    EXPECT_FALSE(QFile::exists(dir.filePath("prefs.json")));  // an empty store is not saved
    ASSERT_TRUE(store->set("a", true));
    const QByteArray saved = fileBytes();
    // With the file taken away behind the store's back, a needless write would show as the file
    // coming back.
    QFile::remove(dir.filePath("prefs.json"));
    EXPECT_TRUE(store->set("a", true));  // the same value again
    EXPECT_FALSE(QFile::exists(dir.filePath("prefs.json")));
    // The one signal is from the first set of "a"; the absent key, the cancelled batch and the
    // repeated value give none.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(saved.isEmpty());
}

// A value that can be made again reaches readers and watchers at once and the file only with
// the next write: a save of another key, the delay, an explicit flush or the store's end.
TEST_F(PreferencesTest, AValueSetForLaterCostsNoWriteOfItsOwn) {
    {
        // Counts within this block only; the later counter starts afresh and must stay at zero for
        // setLater().
        DiskSyncs syncs;
        ASSERT_TRUE(store->set("kept", true));
        EXPECT_GE(syncs.count(), 1);  // a plain change is synced
    }
    const QByteArray before = fileBytes();
    QSignalSpy changes(store.get(), &PreferencesStore::changed);
    DiskSyncs syncs;
    store->setLater("checked", QString("10:00"));
    EXPECT_EQ(syncs.count(), 0);
    EXPECT_EQ(store->get("checked"), PrefValue(QString("10:00")));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(fileBytes(), before);
    store->setLater("checked", QString("10:00"));  // the same value: nothing at all
    EXPECT_EQ(changes.count(), 1);

    // With the next save of another key.
    ASSERT_TRUE(store->set("other", qint64(2)));
    EXPECT_EQ(reopen()->get("checked"), PrefValue(QString("10:00")));

    // Through the delay, an explicit flush, or the store going away.
    const auto reopened = [&] { return reopen()->get("checked"); };
    store->setLaterSaveDelay(std::chrono::milliseconds(50));
    store->setLater("checked", QString("10:15"));
    EXPECT_EQ(reopened(), PrefValue(QString("10:00")));
    // qWaitFor processes events while it polls, which a plain sleep would not. It allows 5 seconds
    // for a delay of 50 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopened() == PrefValue(QString("10:15")); }, 5000));
    // Each way of saving gets a new time, so a value left by the step before cannot pass for its
    // result.
    store->setLater("checked", QString("10:30"));
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(reopened(), PrefValue(QString("10:30")));
    store->setLater("checked", QString("10:45"));
    store.reset();
    EXPECT_EQ(reopened(), PrefValue(QString("10:45")));
}

// A disk that refuses the write: the file keeps its bytes, memory its values, and the caller
// is told. Each way of writing is tried.
TEST_F(PreferencesTest, ARefusedWriteLeavesFileAndMemoryAsTheyWere) {
    ASSERT_TRUE(store->set("flag", true));
    ASSERT_TRUE(store->set("name", QString("kept")));
    const QByteArray before = fileBytes();
    // The stored value is true and the default false, so a holder that fell back to its default
    // after a refused write would be noticed.
    PreferencesNotifier<bool> flag(PreferencesEntry<bool>(store.get(), "flag", false));
    QSignalSpy changes(store.get(), &PreferencesStore::changed);
    const std::pair<const char *, std::function<bool()>> writes[] = {
        {"holder update", [&] { return flag.update(false); }},
        {"set", [&] { return store->set("name", QString("lost")); }},
        {"remove", [&] { return store->remove("name"); }},
        {"batch", [&] {
             PreferencesBatch batch(*store);
             batch.set("flag", false);
             batch.set("new", qint64(1));
             return batch.commit();
         }},
    };
    for (const auto &[what, write] : writes) {
        SCOPED_TRACE(what);
        // Starts as true, so the check below passes only if the write itself reported false.
        bool written = true;
        {
            // Refusal covers the write alone; the checks after the block run with the disk working
            // again.
            RefusedWrites refused;
            written = write();
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_TRUE(flag.value());
        EXPECT_EQ(store->get("name"), std::optional<PrefValue>(QString("kept")));
        EXPECT_FALSE(store->contains("new"));
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(reopen()->get("flag"), std::optional<PrefValue>(true));
}

TEST_F(PreferencesTest, ReadsNeverFail) {
    PreferencesEntry<qint64> port(store.get(), "mixed-port", 2334);
    EXPECT_EQ(port.read(), 2334);  // missing: default
    store->set("mixed-port", true);
    EXPECT_EQ(port.read(), 2334);  // wrong kind: default and a warning
    // One warning in all: the missing key above was answered with the default silently.
    EXPECT_EQ(logs->count(LogLevel::Warning), 1);
    EXPECT_TRUE(logs->messages().last().startsWith("error getting preference[mixed-port]: "));
}

TEST_F(PreferencesTest, RegionNamesAreExact) {
    Preferences prefs(store.get(), Environment::dev);
    store->set("region", QString("CN"));
    EXPECT_EQ(prefs.region().entry().read(), Region::other);
    EXPECT_EQ(std::get<QString>(*store->get("region")), "CN");  // the stored text stays
    EXPECT_TRUE(prefs.region().update(Region::cn));
    EXPECT_EQ(std::get<QString>(*store->get("region")), "cn");
}

TEST_F(PreferencesTest, ValidatorGuardsReadsAndWrites) {
    PreferencesNotifier<qint64> port(PreferencesEntry<qint64>(store.get(), "mtu", 9000, {}, {},
                                                              [](const qint64 &v) { return v >= 1000; }));
    // Writing straight to the store passes the validator by, which is how a value out of range
    // gets there. The entry then reads 9000 instead of 10.
    store->set("mtu", qint64(10));
    EXPECT_EQ(port.entry().read(), 9000);
    int changes = 0;
    QObject::connect(&port, &PreferenceHolder::changed, [&] { ++changes; });
    // The value is checked before anything is stored: 5 is below 1000, so the holder keeps 9000,
    // the store keeps 10 and no change is signalled.
    EXPECT_FALSE(port.update(5));
    EXPECT_EQ(port.value(), 9000);
    EXPECT_EQ(std::get<qint64>(*store->get("mtu")), 10);  // untouched
    EXPECT_TRUE(logs->messages().last().startsWith("invalid value [5] for preference [mtu](int)"));
    EXPECT_TRUE(port.update(1500));
    EXPECT_EQ(port.value(), 1500);
    EXPECT_EQ(changes, 1);
}

TEST_F(PreferencesTest, ResetShowsTheDefault) {
    Preferences prefs(store.get(), Environment::dev);
    ASSERT_TRUE(prefs.introCompleted().update(true));
    prefs.introCompleted().reset();
    // Resetting removes the key instead of storing the default, so the value shown next comes from
    // the entry's own default.
    EXPECT_FALSE(store->contains("intro_completed"));
    EXPECT_FALSE(prefs.introCompleted().value());
}

TEST_F(PreferencesTest, ListsAndUnsupportedKinds) {
    PreferencesEntry<QStringList> list(store.get(), "list", {});
    EXPECT_TRUE(list.write({"x", "y"}));
    EXPECT_EQ(list.read(), (QStringList{"x", "y"}));
    PreferencesEntry<QList<int>, QStringList> numbers(store.get(), "numbers", {});
    EXPECT_FALSE(numbers.write({1, 2}));  // no stored form for a list of integers
    EXPECT_TRUE(logs->messages().last().contains("Invalid Type"));
}

TEST_F(PreferencesTest, FailedWriteLeavesStateAndMemory) {
    // Opening must not create the missing folder, or the file of the same name could not be made
    // below.
    auto blocked = PreferencesStore::open(dir.filePath("blocked/prefs.json"));
    QFile file(dir.filePath("blocked"));  // a file where the folder should be: nothing can be saved
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    PreferencesNotifier<bool> flag(PreferencesEntry<bool>(blocked.get(), "flag", false));
    EXPECT_FALSE(flag.update(true));
    EXPECT_FALSE(flag.value());
    EXPECT_FALSE(blocked->contains("flag"));
}

TEST_F(PreferencesTest, DebugModeDefaultFollowsEnvironment) {
    // Nothing is stored under the key, so the value seen is the default.
    EXPECT_TRUE(Preferences(store.get(), Environment::dev).debugMode().value());
    EXPECT_FALSE(Preferences(store.get(), Environment::prod).debugMode().value());
}

// Every holder of a key shows what the store holds: a write through one, or any other path,
// is seen by all of them at once.
TEST_F(PreferencesTest, OneTruthPerKey) {
    AppContainer container;
    // Hands the fixture's store to the container when it is first asked for. From then on the
    // member is empty and the test has to use the shared reference.
    container.provide<PreferencesStore>([&](AppContainer &) { return std::move(store); });
    PreferencesStore &shared = container.get<PreferencesStore>();
    registerAutoDisposePreference(container, "intro_completed", false);
    Preferences prefs(&shared, Environment::dev);
    PreferencesNotifier<bool> other(PreferencesEntry<bool>(&shared, "intro_completed", false));
    // The lease is kept for the rest of the test because the plain pointer taken from it below
    // does not keep the holder alive.
    auto leased = container.lease("intro_completed");
    auto *holder = leased.as<PreferenceHolder>();
    QSignalSpy otherChanges(&other, &PreferenceHolder::changed);
    QSignalSpy leasedChanges(holder, &PreferenceHolder::changed);

    EXPECT_TRUE(prefs.introCompleted().update(true));
    EXPECT_TRUE(other.value());
    EXPECT_TRUE(holder->variantValue().toBool());
    EXPECT_TRUE(shared.set("intro_completed", false));  // another path writes
    EXPECT_FALSE(prefs.introCompleted().value());
    EXPECT_FALSE(holder->variantValue().toBool());
    EXPECT_TRUE(holder->updateFromVariant(true));
    EXPECT_TRUE(other.value());
    other.reset();
    EXPECT_FALSE(prefs.introCompleted().value());
    // True through the preferences, false through the store, true through the leased holder and
    // false through the reset: four changes, counted alike by a holder that wrote and one that
    // only watched.
    EXPECT_EQ(otherChanges.count(), 4);
    EXPECT_EQ(leasedChanges.count(), 4);
    EXPECT_TRUE(prefs.silentStart().update(true));  // another key: not theirs
    EXPECT_EQ(otherChanges.count(), 4);
}

TEST_F(PreferencesTest, EnumerationsAreSetByTheirMemberName) {
    Preferences prefs(store.get(), Environment::dev);
    PreferenceHolder &region = prefs.region();
    EXPECT_EQ(region.variantValue(), QVariant("other"));
    EXPECT_TRUE(region.updateFromVariant(QString("cn")));
    EXPECT_EQ(prefs.region().value(), Region::cn);
    // The wrong case, a number in place of a name and an empty variant are all turned down, and
    // the stored "cn" stays.
    for (const QVariant &refused : {QVariant("CN"), QVariant(0), QVariant()})
        EXPECT_FALSE(region.updateFromVariant(refused)) << refused.toString().toStdString();
    EXPECT_EQ(std::get<QString>(*store->get("region")), "cn");
}
