#pragma once

#include <QObject>
#include <QQmlEngine>
#include <memory>

class AppContainer;
class PreferenceHolder;
class Preferences;

// The mode selection's preference: the region the core's option set is assembled for ("cn":
// Chinese sites and addresses go direct, "other": everything through the proxy). Views read
// and write it through `region`, the general preferences' own holder, as the QML singleton
// ModeSelectionState.
class ModeSelectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(PreferenceHolder *region READ region CONSTANT)
public:
    explicit ModeSelectionState(Preferences &preferences, QObject *parent = nullptr);
    static std::unique_ptr<ModeSelectionState> create(AppContainer &container);
    static ModeSelectionState *create(QQmlEngine *, QJSEngine *);

    PreferenceHolder *region() const;

private:
    Preferences &m_preferences;
};
