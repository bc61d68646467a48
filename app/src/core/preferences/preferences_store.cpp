/*
 * Keeps preferences in memory and mirrors them to one JSON file. open() sorts the file's entries
 * into m_values, which get() serves, and m_unread, raw JSON that is only carried along. set() and
 * remove() go through a PreferencesBatch, whose commit() builds the new state in copies, saves it,
 * and only then replaces the members and signals. setLater() reverses that order: memory and
 * signal first, the file when the timer fires, at flush() or with the next commit that writes. An
 * active timer therefore means that memory is ahead of the file.
 */
#include "core/preferences/preferences_store.h"

#include "core/utils/owner_only.h"

#include "core/container/app_container.h"
#include "core/logger/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <stdexcept>

namespace {

const Logger &prefLog() {
    static const Logger logger(QStringLiteral("preferences"));
    return logger;
}

// 2^53 itself is left out of the plain range: 2^53 + 1 rounds to the same double, so the two could
// not be told apart when read back.
constexpr qint64 kMaxExactInt = (qint64(1) << 53);

// Integers are plain JSON numbers while they are exact in a double; reals and larger
// integers are tagged so that the kind read back is the kind written.
QJsonValue toJson(const PrefValue &value) {
    return std::visit(
        [](const auto &v) -> QJsonValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) return v;
            else if constexpr (std::is_same_v<V, bool>) return v;
            else if constexpr (std::is_same_v<V, qint64>) {
                // 42 is written as 42, while 2^53 becomes {"int": "9007199254740992"}, with the
                // digits as text so that no double rounds them.
                if (v > -kMaxExactInt && v < kMaxExactInt) return double(v);
                return QJsonObject{{QStringLiteral("int"), QString::number(v)}};
            } else if constexpr (std::is_same_v<V, double>) return QJsonObject{{QStringLiteral("double"), v}};
            else return QJsonArray::fromStringList(v);
        },
        value);
}

std::optional<PrefValue> fromJson(const QJsonValue &json) {
    switch (json.type()) {
    case QJsonValue::String: return json.toString();
    case QJsonValue::Bool: return json.toBool();
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // A plain 5 is read as qint64 and a plain 2.5 as double. A real 3.0 has to be tagged when
        // written, or it would come back here as the integer 3.
        if (std::trunc(d) == d && std::fabs(d) < double(kMaxExactInt)) return qint64(d);
        return d;
    }
    case QJsonValue::Array: {
        QStringList list;
        for (const auto &item : json.toArray()) {
            // One item that is not a string makes the whole list unread, so no shortened list can
            // replace the stored one.
            if (!item.isString()) return std::nullopt;
            list << item.toString();
        }
        return list;
    }
    case QJsonValue::Object: {
        // Only the two tagged forms written above; any other object is not ours to read.
        const QJsonObject o = json.toObject();
        if (o.size() != 1) return std::nullopt;
        if (const QJsonValue d = o.value(QStringLiteral("double")); d.isDouble()) return d.toDouble();
        bool ok = false;
        // A missing or non-text "int" gives an empty string here, which toLongLong() refuses, so
        // ok stays false.
        const qint64 i = o.value(QStringLiteral("int")).toString().toLongLong(&ok);
        if (ok) return i;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

}  // namespace

QString prefKindName(const PrefValue &value) {
    // The cases follow the order of the kinds in PrefValue; reordering the variant means
    // reordering these too.
    switch (value.index()) {
    case 0: return QStringLiteral("String");
    case 1: return QStringLiteral("bool");
    case 2: return QStringLiteral("int");
    case 3: return QStringLiteral("double");
    default: return QStringLiteral("List<String>");
    }
}

QString prefValueText(const PrefValue &value) {
    return std::visit(
        [](const auto &v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, QString>) return v;
            else if constexpr (std::is_same_v<V, bool>) return v ? QStringLiteral("true") : QStringLiteral("false");
            else if constexpr (std::is_same_v<V, qint64>) return QString::number(v);
            else if constexpr (std::is_same_v<V, double>) return QString::number(v);
            else return QLatin1Char('[') + v.join(QStringLiteral(", ")) + QLatin1Char(']');
        },
        value);
}

QString PreferencesStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json");
}

std::unique_ptr<PreferencesStore> PreferencesStore::create(AppContainer &) {
    prefLog().debug(QStringLiteral("initializing preferences"));
    try {
        return open(defaultPath());
    } catch (const std::exception &e) {
        prefLog().error(QStringLiteral("error initializing preferences"), QString::fromUtf8(e.what()));
        throw;
    }
}

namespace {
// Keeps an unreadable file under the first free name, so an earlier copy is never replaced.
QString moveAside(const QString &path) {
    QString aside = path + QStringLiteral(".corrupt");
    // With ".corrupt" and ".corrupt.1" taken, the loop stops at ".corrupt.2". QFile::rename() does
    // not overwrite, so a name taken in the meantime leads to the exception.
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt.%1").arg(n);
    if (!QFile::rename(path, aside))
        throw std::runtime_error(("cannot move the unreadable preferences " + path + " aside").toStdString());
    return aside;
}
}  // namespace

std::unique_ptr<PreferencesStore> PreferencesStore::open(const QString &path) {
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<PreferencesStore> store(new PreferencesStore(path));
    QFile file(path);
    if (!file.exists()) {
        store->m_new = true;
        return store;
    }
    // Starting empty here would let the next save replace preferences that are merely unreadable
    // at the moment.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read preferences " + path + ": " + file.errorString()).toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Closed before moveAside(), because Windows does not rename a file that is held open.
    file.close();
    // Covers failed parsing, an empty file included, as well as valid JSON with another top level,
    // such as an array.
    if (!doc.isObject()) {
        const QString aside = moveAside(path);
        prefLog().warning(QStringLiteral("preferences file is unreadable, kept as [%1] and starting empty").arg(aside),
                          error.errorString());
        return store;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (auto value = fromJson(it.value())) {
            store->m_values.insert(it.key(), *value);
        } else {
            // get() and contains() do not see such a key; it stays in the file until a set,
            // setLater or remove names it.
            store->m_unread.insert(it.key(), it.value());
            prefLog().warning(QStringLiteral("keeping stored preference [%1] of a kind not read").arg(it.key()));
        }
    }
    return store;
}

PreferencesStore::PreferencesStore(QString path) : m_path(std::move(path)) {
    m_laterSave.setSingleShot(true);
    m_laterSave.setInterval(kLaterSaveDelay);
    // A timer that fired is no longer active: the save is made here, not through flush().
    connect(&m_laterSave, &QTimer::timeout, this, [this] { save(m_values, m_unread); });
}

PreferencesStore::~PreferencesStore() { flush(); }

std::optional<PrefValue> PreferencesStore::get(const QString &key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

bool PreferencesStore::set(const QString &key, const PrefValue &value) {
    PreferencesBatch batch(*this);
    batch.set(key, value);
    return batch.commit();
}

void PreferencesStore::setLater(const QString &key, const PrefValue &value) {
    const auto current = m_values.constFind(key);
    // An equal value neither signals nor starts the timer. The kind counts as well: the integer 1
    // and the real 1.0 differ.
    if (current != m_values.cend() && *current == value && !m_unread.contains(key))
        return;
    m_values.insert(key, value);
    m_unread.remove(key);
    // A running timer is not restarted, so frequent calls cannot put the save off: with the 60 s
    // delay, values set at 0 s and 50 s are both written at 60 s.
    if (!m_laterSave.isActive())
        m_laterSave.start();
    Q_EMIT changed(key);
}

bool PreferencesStore::flush() {
    if (!m_laterSave.isActive())
        return true;
    m_laterSave.stop();
    return save(m_values, m_unread);
}

bool PreferencesStore::remove(const QString &key) {
    PreferencesBatch batch(*this);
    batch.remove(key);
    return batch.commit();
}

bool PreferencesStore::save(const QHash<QString, PrefValue> &values, const QJsonObject &unread) const {
    // The state comes in as parameters so that commit() can try a new one before the members
    // change. Unread entries go in first, so a readable value would win under the same key.
    QJsonObject object = unread;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // QSaveFile writes to a temporary file and replaces the target in commit(); leaving early
    // drops the temporary file and keeps the old one.
    QSaveFile file(m_path);
    // Every step is checked before the commit: a commit after a refused write would put a
    // short file in place of the old one. Owner-only like the core's own files, on every save.
    const bool saved = makeOwnerOnlyPath(QFileInfo(m_path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
                       file.setPermissions(kOwnerOnly) &&
                       file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (!saved)
        prefLog().warning(QStringLiteral("could not save the preferences to [%1]").arg(m_path), file.errorString());
    return saved;
}

std::optional<PrefValue> PreferencesBatch::get(const QString &key) const {
    // A removal is an entry holding nothing, so returning it hides the value the store still has.
    if (const auto it = m_changes.constFind(key); it != m_changes.cend())
        return *it;
    return m_store.get(key);
}

bool PreferencesBatch::commit() {
    // The copies include values from setLater() that are not in the file yet, so this write
    // carries them too.
    auto values = m_store.m_values;
    auto unread = m_store.m_unread;
    QStringList changedKeys;
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        const QString &key = it.key();
        const auto &change = it.value();
        const auto current = values.constFind(key);
        const bool stored = current != values.cend();
        // Setting an equal value or removing an absent key is skipped. A key in unread always
        // counts as a change, since its raw JSON has to go.
        if (!unread.contains(key) && (change ? stored && *current == *change : !stored))
            continue;  // already so
        if (change)
            values.insert(key, *change);
        else
            values.remove(key);
        unread.remove(key);
        changedKeys << key;
    }
    // The batch is empty from here on even if the save fails; a caller who tries again must enter
    // the changes again.
    m_changes.clear();
    if (changedKeys.isEmpty())
        return true;
    if (!m_store.save(values, unread))
        return false;
    m_store.m_laterSave.stop();  // the values kept for later went with this write
    m_store.m_values = std::move(values);
    m_store.m_unread = std::move(unread);
    // Signalled after both members are replaced, so a slot that reads any key of this batch sees
    // its new value.
    for (const QString &key : std::as_const(changedKeys))
        Q_EMIT m_store.changed(key);
    return true;
}

#include "moc_preferences_store.cpp"
