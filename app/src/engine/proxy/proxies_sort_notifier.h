#pragma once

#include "core/logger/logger.h"
#include "core/preferences/preferences_entry.h"
#include "engine/proxy/proxy_entity.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppContainer;
class PreferencesStore;
class Translations;

// The member order of the groups, kept under "proxies_sort_mode" (default: by delay).
class ProxiesSortNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_APP_LOGGER(ProxiesSortNotifier)
    Q_PROPERTY(QString value READ valueName NOTIFY changed)
    Q_PROPERTY(QVariantList options READ options CONSTANT)
public:
    static inline const QString key = QStringLiteral("proxies_sort_mode");
    // Without `t`, the options are labelled by their names.
    ProxiesSortNotifier(PreferencesStore *store, const Translations *t, QObject *parent = nullptr);
    static std::unique_ptr<ProxiesSortNotifier> create(AppContainer &container);
    static ProxiesSortNotifier *create(QQmlEngine *, QJSEngine *);

    ProxiesSort value() const { return m_value; }
    QString valueName() const { return memberName(m_value); }
    // Each order as {name, label} in the menu's order, labelled in the current language.
    QVariantList options() const;

    // Publishes at once, then stores; answers whether the store took it.
    bool update(ProxiesSort value);
    Q_INVOKABLE bool updateByName(const QString &name);

Q_SIGNALS:
    void changed();

private:
    PreferencesEntry<ProxiesSort, QString> m_entry;
    ProxiesSort m_value;
    const Translations *m_translations;
};
