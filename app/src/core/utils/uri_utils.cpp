#include "core/utils/uri_utils.h"

#include <QDesktopServices>
#include <exception>

bool UriUtils::tryLaunch(const QUrl &uri) {
    // Payment and sign-in links carry tokens in their query: logged without it.
    const QString text = uri.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    try {
        log().debug(QStringLiteral("launching [%1]").arg(text));
        // The platform can open only a well-formed address with a scheme.
        if (!uri.isValid() || uri.scheme().isEmpty()) {
            log().warning(QStringLiteral("can't launch [%1]").arg(text));
            return false;
        }
        return QDesktopServices::openUrl(uri);
    } catch (const std::exception &e) {
        log().warning(QStringLiteral("error launching [%1]").arg(text), QString::fromUtf8(e.what()));
        return false;
    }
}

#include "moc_uri_utils.cpp"
