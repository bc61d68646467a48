/*
 * Turns links from the system into an observable value and a queue of links to import. build()
 * registers the schemes, starts listening, reads the launching link and then publishes the first
 * value, while onUrlReceived() takes the links that come later. m_built divides the two: until it
 * is set, an arriving link is parked instead of published, so that build() alone decides the first
 * value and wakes first().
 */
#include "engine/profile/deep_link_notifier.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <QCoroSignal>
#include <QPointer>
#include <QUrl>

namespace {
// What of a link may be logged: its scheme and host, never its user, path or query (a
// subscription address with its token travels there).
QString origin(const QString &link) {
    const QUrl uri(link.trimmed());
    QString text = uri.scheme() + QStringLiteral("://") + uri.host();
    if (uri.port() >= 0)
        text += QLatin1Char(':') + QString::number(uri.port());
    return text;
}
}  // namespace

DeepLinkNotifier::DeepLinkNotifier(UrlSchemeHandler &handler, const Translations &t, QObject *parent)
    : QObject(parent), m_handler(handler), m_value(t, [this] { Q_EMIT changed(); }, std::nullopt) {
    runDetached(build(), QStringLiteral("reading the launching link"));
}

DeepLinkNotifier::~DeepLinkNotifier() {
    if (m_listening)
        m_handler.removeListener(this);
}

std::unique_ptr<DeepLinkNotifier> DeepLinkNotifier::create(AppContainer &c) {
    return std::make_unique<DeepLinkNotifier>(c.get<UrlSchemeHandler>(), c.get<TranslationsProvider>().translations());
}

DeepLinkNotifier *DeepLinkNotifier::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<DeepLinkNotifier>();
}

QCoro::Task<void> DeepLinkNotifier::build() {
    QPointer<DeepLinkNotifier> self(this);
    std::optional<LinkParser::Link> launching;
    std::optional<ErrorObject> error;
    try {
        for (const QString &scheme : LinkParser::schemes()) {
            co_await m_handler.registerScheme(scheme);
            // The object can be destroyed during any wait, so self is checked after each one
            // before a member is touched.
            if (!self)
                co_return;
        }
        // Listening starts before the launching link is read, so a link that arrives during that
        // read is not missed.
        m_handler.addListener(this);
        // Set only once the listener is added: if registering a scheme throws, the destructor has
        // nothing to remove.
        m_listening = true;
        const QString link = co_await m_handler.getInitialUrl();
        if (!self)
            co_return;
        if (!link.isEmpty()) {
            log().debug(QStringLiteral("initial payload: [%1]").arg(origin(link)));
            launching = LinkParser::deep(link);
            if (launching)
                m_waiting.append(link.trimmed());
        }
    } catch (...) {
        // The failure is kept, not rethrown, so that it can be published as the first value and
        // reach first().
        error = ErrorObject::fromCurrentException();
    }
    if (!self)
        co_return;
    // A link that arrived meanwhile wins over both a failure and the launching link, as it is the
    // newest.
    m_built = true;
    if (m_arrivedWhileBuilding)
        m_value.setData(std::exchange(m_arrivedWhileBuilding, std::nullopt));
    else if (error)
        m_value.setError(*error);
    else
        m_value.setData(launching);
    // Sent after the value is set, so a resumed first() finds it in place.
    Q_EMIT m_builtSignal.done();
    if (!m_waiting.isEmpty())
        Q_EMIT linkArrived();
}

void DeepLinkNotifier::onUrlReceived(const QString &url) {
    log().debug(QStringLiteral("url received: [%1]").arg(origin(url)));
    auto link = LinkParser::deep(url);
    if (!link) {
        log().debug(QStringLiteral("link was not valid"));
        return;
    }
    // Before the first value is out, a second link replaces the parked one, yet both stay in the
    // queue.
    if (m_built)
        m_value.setData(std::move(link));
    else
        m_arrivedWhileBuilding = std::move(link);
    m_waiting.append(url.trimmed());
    // With eight links waiting, a ninth makes the size 9, and the oldest is dropped.
    while (m_waiting.size() > kMaxWaiting)
        m_waiting.removeFirst();
    if (m_built)
        Q_EMIT linkArrived();
}

// The queue is emptied in the same step, so a second call returns an empty list and no link is
// handed out twice.
QStringList DeepLinkNotifier::takeLinks() { return std::exchange(m_waiting, {}); }

QCoro::Task<std::optional<LinkParser::Link>> DeepLinkNotifier::first() {
    QPointer<DeepLinkNotifier> self(this);
    // Its own one-time signal: `changed` may fire twice before a queued wake-up runs.
    if (!m_built)
        co_await qCoro(&m_builtSignal, &TaskDoneSignal::done);
    if (!self)
        throw std::runtime_error("the deep-link holder is gone");
    if (self->state().hasError())
        throw *self->m_value.error();
    co_return self->value();
}

#include "moc_deep_link_notifier.cpp"
