/*
 * Checks addresses against a list of schemes and hands the accepted ones to the desktop or to an
 * installed launcher. The launch methods all end in launch(), which logs a shortened form of the
 * address, asks isOpenable() and only then opens it. The launcher is shared by the whole process.
 */
#include "core/utils/uri_utils.h"

#include <QDesktopServices>
#include <exception>

namespace {

// Created on first use and empty until setLauncher() fills it; while empty, launch() uses the
// desktop.
UriUtils::Launcher &installedLauncher() {
    static UriUtils::Launcher launcher;
    return launcher;
}

bool hasControlCharacter(const QString &text) {
    // Format characters are invisible or reorder the text around them, so they count like control
    // characters.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

// The address as logs show it: no user info, query or fragment (they carry tokens), no
// control characters, and cut short.
QString logForm(const QString &address) {
    const QUrl url(address);
    QString text = url.isValid() ? url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                 : address.section(u'?', 0, 0).section(u'#', 0, 0);
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = u'?';
    // A longer text ends up as 203 characters, dots included.
    if (text.size() > 200)
        text = text.left(200) + QStringLiteral("...");
    return text;
}

}  // namespace

UriUtils &UriUtils::instance() {
    // Never deleted: QML engines hold it until the very end.
    static UriUtils *const one = new UriUtils;
    return *one;
}

UriUtils *UriUtils::create(QQmlEngine *, QJSEngine *) {
    // Without this the QML engine would take ownership of the object and delete it, although C++
    // code keeps using it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

// Gives back the previous launcher so that the caller can restore it later; an empty one brings
// the desktop back.
UriUtils::Launcher UriUtils::setLauncher(Launcher launcher) {
    Launcher before = std::move(installedLauncher());
    installedLauncher() = std::move(launcher);
    return before;
}

const QStringList &UriUtils::webSchemes() {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https")};
    return schemes;
}

const QStringList &UriUtils::linkSchemes() {
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return schemes;
}

// The scheme must be in the caller's list and also be http, https or mailto: listing "ftp" does
// not make it openable. "mailto:" without a recipient and "https:" without a host are refused.
bool UriUtils::isOpenable(const QString &address, const QStringList &schemes) {
    if (address.isEmpty() || address.size() > kMaxAddressLength || hasControlCharacter(address))
        return false;
    const QUrl url(address, QUrl::StrictMode);
    // Lowered because the list lookup is case-sensitive; "HTTPS" matches an entry "https", so the
    // list itself must be in lower case.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !schemes.contains(scheme))
        return false;
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool UriUtils::tryLaunch(const QUrl &uri, const QStringList &schemes) { return tryLaunchText(uri.toString(), schemes); }

bool UriUtils::tryLaunchText(const QString &address, const QStringList &schemes) {
    // Refused and failed both become false; callers that need to tell them apart use launch().
    return launch(address, schemes) == Launch::opened;
}

UriUtils::Launch UriUtils::launch(const QString &address, const QStringList &schemes) {
    const QString text = logForm(address);
    try {
        log().debug(QStringLiteral("launching [%1]").arg(text));
        if (!isOpenable(address, schemes)) {
            log().warning(QStringLiteral("can't launch [%1]").arg(text));
            // Emitted only when the check rejects the address, not when opening it fails.
            Q_EMIT instance().refused();
            return Launch::refused;
        }
        // Parsed in the same strict mode as in isOpenable(), so the URL opened is the one that was
        // checked.
        const QUrl url(address, QUrl::StrictMode);
        const Launcher &launcher = installedLauncher();
        if (launcher ? launcher(url) : QDesktopServices::openUrl(url))
            return Launch::opened;
        log().warning(QStringLiteral("the desktop could not open [%1]").arg(text));
        return Launch::failed;
    } catch (const std::exception &e) {
        // An exception from the launcher ends here and is reported as a failed launch.
        log().warning(QStringLiteral("error launching [%1]").arg(text), QString::fromUtf8(e.what()));
        return Launch::failed;
    }
}

#include "moc_uri_utils.cpp"
