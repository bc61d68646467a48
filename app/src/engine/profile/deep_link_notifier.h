#pragma once

#include "core/async/async_state.h"
#include "core/async/task_outcome.h"
#include "core/logger/logger.h"
#include "engine/profile/link_parser.h"
#include "core/platform/url_scheme_handler.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <memory>
#include <optional>

class AppContainer;

// The last valid deep link the system handed the application: the launching one, then each
// valid link that arrives while it runs (an invalid one changes nothing). It registers the
// deep-link schemes and listens for links for as long as it lives. Publishing a link imports
// nothing by itself: each valid link also waits, as given, until the root view takes it to
// the profile adder (`linkArrived`, `takeLinks`). Views reach it as the QML singleton
// DeepLinkNotifier.
class DeepLinkNotifier : public QObject, public UrlSchemeListener {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_INFRA_LOGGER(DeepLinkNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
public:
    DeepLinkNotifier(UrlSchemeHandler &handler, const Translations &t, QObject *parent = nullptr);
    ~DeepLinkNotifier() override;
    static std::unique_ptr<DeepLinkNotifier> create(AppContainer &container);
    static DeepLinkNotifier *create(QQmlEngine *, QJSEngine *);  // the container's instance

    AsyncState state() const { return m_value.state(); }
    const std::optional<LinkParser::Link> &value() const { return m_value.value(); }
    bool hasLink() const { return value().has_value(); }
    QString name() const { return value() ? value()->name : QString(); }
    QString url() const { return value() ? value()->url : QString(); }

    // The first value, once the schemes are registered and the launching link is read;
    // throws what the platform failed with.
    QCoro::Task<std::optional<LinkParser::Link>> first();

    void onUrlReceived(const QString &url) override;

    // The valid links not taken yet, oldest first, as they were given (at most kMaxWaiting:
    // the oldest go first); taking them forgets them.
    Q_INVOKABLE QStringList takeLinks();
    static constexpr qsizetype kMaxWaiting = 8;

Q_SIGNALS:
    void changed();
    // A valid link waits to be taken.
    void linkArrived();

private:
    QCoro::Task<void> build();

    UrlSchemeHandler &m_handler;
    AsyncValue<std::optional<LinkParser::Link>> m_value;
    bool m_listening = false;
    bool m_built = false;
    TaskDoneSignal m_builtSignal;  // once, when the first value is there
    // A valid link that came while the value was still being made: it is the newer one.
    std::optional<LinkParser::Link> m_arrivedWhileBuilding;
    QStringList m_waiting;
};
