#include "core/preferences/preferences_store.h"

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
        if (std::trunc(d) == d && std::fabs(d) < double(kMaxExactInt)) return qint64(d);
        return d;
    }
    case QJsonValue::Array: {
        QStringList list;
        for (const auto &item : json.toArray()) {
            if (!item.isString()) return std::nullopt;
            list << item.toString();
        }
        return list;
    }
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        if (o.contains(QStringLiteral("double"))) return o.value(QStringLiteral("double")).toDouble();
        bool ok = false;
        const qint64 i = o.value(QStringLiteral("int")).toString().toLongLong(&ok);
        if (ok) return i;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

}  // namespace

QString prefKindName(const PrefValue &value) {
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

std::unique_ptr<PreferencesStore> PreferencesStore::open(const QString &path) {
    std::unique_ptr<PreferencesStore> store(new PreferencesStore(path));
    QFile file(path);
    if (!file.exists())
        return store;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read preferences " + path + ": " + file.errorString()).toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (!doc.isObject()) {
        const QString aside = path + QStringLiteral(".corrupt");
        QFile::remove(aside);
        QFile::rename(path, aside);
        prefLog().warning(QStringLiteral("preferences file is unreadable, kept as [%1] and starting empty").arg(aside),
                          error.errorString());
        return store;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (auto value = fromJson(it.value()))
            store->m_values.insert(it.key(), *value);
        else
            prefLog().warning(QStringLiteral("skipping stored preference [%1] of unknown kind").arg(it.key()));
    }
    return store;
}

std::optional<PrefValue> PreferencesStore::get(const QString &key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

bool PreferencesStore::set(const QString &key, const PrefValue &value) {
    auto next = m_values;
    next.insert(key, value);
    if (!persist(next))
        return false;
    m_values = std::move(next);
    Q_EMIT changed(key);
    return true;
}

bool PreferencesStore::remove(const QString &key) {
    if (!m_values.contains(key))
        return true;
    auto next = m_values;
    next.remove(key);
    if (!persist(next))
        return false;
    m_values = std::move(next);
    Q_EMIT changed(key);
    return true;
}

bool PreferencesStore::persist(const QHash<QString, PrefValue> &values) const {
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return file.commit();
}
