/*
 * Keeps one process-wide table of settings and answers the named getters from it. The table is
 * filled once by loadEnvironmentVariables(), which hands the file's text to Dotenv::parse(). The
 * getters then go through text() or flag(), which look the key up on each call.
 */
#include "core/env/app_config.h"

#include "core/env/dotenv.h"

#include <QFile>
#include <stdexcept>

namespace {
// Empty means "not loaded yet", which differs from a loaded table without keys: a file holding
// only comments counts as loaded.
std::optional<QHash<QString, QString>> g_values;
}

void AppConfig::loadEnvironmentVariables(const QString &path) {
    if (g_values)
        throw std::runtime_error("environment settings are already loaded");
    QFile file(path);
    if (!file.exists())
        throw std::runtime_error(("FileNotFoundError: " + path).toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    const QByteArray content = file.readAll();
    if (content.isEmpty())
        throw std::runtime_error("EmptyEnvFileError");
    // Assigned last, so a load that threw above leaves the table unset and can be tried again.
    g_values = Dotenv::parse(QString::fromUtf8(content));
}

void AppConfig::resetForTesting() { g_values.reset(); }

QString AppConfig::text(const char *key) {
    if (!g_values)
        throw std::logic_error(std::string("environment setting read before loading: ") + key);
    // A key missing from the file reads as an empty string, not as an error.
    return g_values->value(QString::fromLatin1(key));
}

// "TRUE" and "True" count as on; "1", "yes" and a missing key are off.
bool AppConfig::flag(const char *key) { return text(key).toLower() == QLatin1String("true"); }

QString AppConfig::apiBaseUrl() { return text("API_BASE_URL"); }
QString AppConfig::chatWebSiteId() { return text("CHAT_WEBSITE_ID"); }
QString AppConfig::chatScriptUrl() { return text("CHAT_SCRIPT_URL"); }
QString AppConfig::inviteCode() { return text("INVITE_CODE"); }
bool AppConfig::emergencyEnabled() { return flag("EMERGENCY_ENABLED"); }
bool AppConfig::stripeEnabled() { return flag("STRIPE_ENABLED"); }
QString AppConfig::stripeMerchantIdentifier() { return text("STRIPE_MERCHANT_IDENTIFIER"); }
QString AppConfig::stripeUrlScheme() { return text("STRIPE_URL_SCHEME"); }
QString AppConfig::stripePublishableKey() { return text("STRIPE_PUBLISHABLE_KEY"); }
QString AppConfig::codeMobilePayment() { return text("CODE_MOBILE_PAYMENT"); }
QString AppConfig::codeRemoteDns() { return text("CODE_REMOTE_DNS"); }
QString AppConfig::codeDirectDns() { return text("CODE_DIRECT_DNS"); }
QString AppConfig::codeConnectionTestUrl() { return text("CODE_CONNECTION_TEST_URL"); }
QString AppConfig::appCastUrl() { return text("APP_CAST_URL"); }
QString AppConfig::ipLookupUrl() { return text("IP_LOOKUP_URL"); }
QStringList AppConfig::codes() {
    // The order is fixed, and an unset code keeps its place as an empty string.
    return {codeMobilePayment(), codeRemoteDns(), codeDirectDns(), codeConnectionTestUrl()};
}
