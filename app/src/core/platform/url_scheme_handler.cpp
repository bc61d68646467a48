/*
 * Picks the launching link out of the program's arguments and passes links that arrive later to
 * the listeners. linkMessage and linkOfMessage are the two ends of one format, a fixed prefix
 * followed by the link in UTF-8. A link given to receive while nobody listens waits in m_pending
 * until addListener delivers it.
 */
#include "core/platform/url_scheme_handler.h"

#include "core/container/app_container.h"

#include <QCoreApplication>

namespace {
const QByteArray kLinkPrefix = "link ";

bool hasControlCharacters(const QString &text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}
}  // namespace

std::unique_ptr<UrlSchemeHandler> UrlSchemeHandler::create(AppContainer &c) {
    // Start-up provides the limits; a container without them (a test's) takes no launching link.
    LinkLimits limits;
    try {
        limits = c.get<LinkLimits>();
    } catch (const std::logic_error &) {
    }
    return std::make_unique<LinuxUrlSchemeHandler>(
        LinuxUrlSchemeHandler::launchingLinkOf(QCoreApplication::arguments(), limits));
}

QString LinuxUrlSchemeHandler::launchingLinkOf(const QStringList &arguments, const LinkLimits &limits) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const qsizetype colon = argument.indexOf(u':');
        // No colon gives -1 and an empty scheme gives 0; neither is a link. The scheme is lowered
        // because the limits list lower case, so "ABC:x" matches "abc".
        if (colon <= 0 || !limits.schemes.contains(argument.left(colon).toLower()))
            continue;
        if (argument.size() > limits.maxLength || hasControlCharacters(argument))
            continue;
        return argument;
    }
    return QString();
}

QByteArray LinuxUrlSchemeHandler::linkMessage(const QString &link) { return kLinkPrefix + link.toUtf8(); }

std::optional<QString> LinuxUrlSchemeHandler::linkOfMessage(const QByteArray &message) {
    // Nothing means a message of another kind; the bare prefix yields an empty link instead.
    if (!message.startsWith(kLinkPrefix))
        return std::nullopt;
    return QString::fromUtf8(message.mid(kLinkPrefix.size()));
}

void LinuxUrlSchemeHandler::receive(const QString &link) {
    if (m_listeners.isEmpty()) {
        m_pending << link;
        // With eight links waiting, a ninth pushes out the oldest.
        while (m_pending.size() > kMaxPending)
            m_pending.removeFirst();
        return;
    }
    // A listener may remove itself (or another) while being told.
    const auto listeners = m_listeners;
    // The check against the live list skips a listener removed during the loop, whose pointer may
    // no longer be valid. One added meanwhile does not get this link.
    for (UrlSchemeListener *listener : listeners)
        if (m_listeners.contains(listener))
            listener->onUrlReceived(link);
}

// The desktop file declares the schemes; there is nothing to ask the system for here.
QCoro::Task<void> LinuxUrlSchemeHandler::registerScheme(QString) { co_return; }

void LinuxUrlSchemeHandler::addListener(UrlSchemeListener *listener) {
    // Adding a listener twice would tell it each link twice.
    if (m_listeners.contains(listener))
        return;
    m_listeners << listener;
    // The list is emptied before delivery because receive may refill it: if the listener removes
    // itself at the first link, the rest go back to waiting.
    for (const QString &link : std::exchange(m_pending, {}))
        receive(link);
}

void LinuxUrlSchemeHandler::removeListener(UrlSchemeListener *listener) { m_listeners.removeAll(listener); }

QCoro::Task<QString> LinuxUrlSchemeHandler::getInitialUrl() { co_return m_launchingLink; }
