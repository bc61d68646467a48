#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The environment settings of this build, read once at start-up from the ".env" asset.
// Reading a setting before the load is a programming error and throws.
class AppConfig {
public:
    // Loads ":/assets/.env" (or the given file). Throws std::runtime_error when the file is
    // missing or empty, or when the settings were loaded already.
    static void loadEnvironmentVariables(const QString &path = QStringLiteral(":/assets/.env"));
    static void resetForTesting();

    static QString apiBaseUrl();
    static QString chatWebSiteId();
    // The live-chat service's loader script (CHAT_SCRIPT_URL), http or https; may be empty.
    static QString chatScriptUrl();
    static QString inviteCode();
    static bool emergencyEnabled();
    static bool stripeEnabled();
    static QString stripeMerchantIdentifier();
    static QString stripeUrlScheme();
    static QString stripePublishableKey();
    static QString codeMobilePayment();
    static QString codeRemoteDns();
    static QString codeDirectDns();
    static QString codeConnectionTestUrl();
    static QString appCastUrl();
    // The IP-geolocation address of the intro's region lookup (http or https); empty: no lookup.
    static QString ipLookupUrl();
    static QStringList codes();

private:
    static QString text(const char *key);
    static bool flag(const char *key);
};
