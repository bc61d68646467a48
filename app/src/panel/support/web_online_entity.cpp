/*
 * Builds the support page as one string: a fixed head with the loader animation, then a generated
 * script, then the closing tag. The script queues the account and plan data for the chat service,
 * defines a function that swaps the animation for a note and back, and loads the service's script
 * if a usable address was configured. Texts from the records, settings and translations enter the
 * script through scriptString(), and the records' numbers pass through realText() first. Nothing
 * is written or fetched here, and the same input gives the same text, so a caller can compare
 * pages.
 */
#include "panel/support/web_online_entity.h"

#include "panel/account/account_entity.h"
#include "panel/account/subscribe_entity.h"

#include "core/env/app_config.h"

#include <QLocale>
#include <QUrl>
#include <cmath>

namespace {

// The body is closed here but the html element is not: getLocalHtml() puts the script and the
// closing tag behind it. A raw string ends at the first closing parenthesis followed by a double
// quote, so that pair must not occur in the markup. The text is joined on with +, not passed
// through arg(), so its percent signs need no care.
const char *const kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<style>
.loader {
  position: absolute;
  left: 50%;
  top: 50%;
  transform: translate(-50%, -50%);
}
.loader svg {
  width: 100px;
  height: 100px;
}
@media (max-width: 600px) {
  body {
    font-size: 14px;
  }
  .container {
    width: 100%;
  }
  #loadingIndicator {
    position: fixed;
    top: 0;
    left: 0;
    width: 100%;
    height: 100%;
    background-color: rgba(255, 255, 255, 0.8);
    display: flex;
    justify-content: center;
    align-items: center;
    z-index: 9999;
  }
  .spinner {
    width: 30px;
    height: 30px;
    border: 3px solid rgba(0, 0, 0, 0.1);
    border-top-color: #333;
    border-radius: 50%;
    animation: spin 1s linear infinite;
  }
  @keyframes spin {
    to { transform: rotate(360deg); }
  }
}
crisp-chatbox div div div.cc-13tl div span.cc-w9jl.cc-eugx span {
  display: none !important;
}
</style>
</head>
<body>
<div class="loader">
<svg viewBox="0 0 24 30" xmlns="http://www.w3.org/2000/svg">
  <rect x="2" y="10" width="4" height="10" fill="#333" opacity="0.2">
    <animate attributeName="opacity" attributeType="XML" values="0.2; 1; 0.2" begin="0s" dur="0.6s" repeatCount="indefinite" />
    <animate attributeName="height" attributeType="XML" values="10; 20; 10" begin="0s" dur="0.6s" repeatCount="indefinite" />
    <animate attributeName="y" attributeType="XML" values="10; 5; 10" begin="0s" dur="0.6s" repeatCount="indefinite" />
  </rect>
  <rect x="10" y="10" width="4" height="10" fill="#333" opacity="0.2">
    <animate attributeName="opacity" attributeType="XML" values="0.2; 1; 0.2" begin="0.15s" dur="0.6s" repeatCount="indefinite" />
    <animate attributeName="height" attributeType="XML" values="10; 20; 10" begin="0.15s" dur="0.6s" repeatCount="indefinite" />
    <animate attributeName="y" attributeType="XML" values="10; 5; 10" begin="0.15s" dur="0.6s" repeatCount="indefinite" />
  </rect>
  <rect x="18" y="10" width="4" height="10" fill="#333" opacity="0.2">
    <animate attributeName="opacity" attributeType="XML" values="0.2; 1; 0.2" begin="0.3s" dur="0.6s" repeatCount="indefinite" />
    <animate attributeName="height" attributeType="XML" values="10; 20; 10" begin="0.3s" dur="0.6s" repeatCount="indefinite" />
    <animate attributeName="y" attributeType="XML" values="10; 5; 10" begin="0.3s" dur="0.6s" repeatCount="indefinite" />
  </rect>
</svg>
</div>
</body>
)";

QString hex4(ushort code) { return QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0')); }

// The loader's address when it is a well-formed http or https address, else nothing.
QString loaderAddress(const QString &text) {
    // StrictMode rejects malformed input where QUrl's tolerant default would try to repair it. An
    // empty setting, a missing host or another scheme such as file ends as an empty string, which
    // later means a page without a loader.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return QString::fromUtf8(url.toEncoded());
}

// A missing value becomes the word null; after scriptString() it is a quoted string on the page,
// not the script's own null.
QString optionalText(const std::optional<QString> &value) { return value.value_or(QStringLiteral("null")); }
QString optionalReal(const std::optional<double> &value) {
    return value ? WebOnlineEntity::realText(*value) : QStringLiteral("null");
}

}  // namespace

// The address is filtered once, here, so an empty m_scriptUrl later stands for an unset setting
// and for a rejected one alike.
WebOnlineEntity::WebOnlineEntity(QString websiteId, QString scriptUrl, std::chrono::milliseconds loaderBound)
    : m_websiteId(std::move(websiteId)), m_scriptUrl(loaderAddress(scriptUrl)), m_loaderBound(loaderBound) {}

WebOnlineEntity WebOnlineEntity::fromConfig(std::chrono::milliseconds loaderBound) {
    return WebOnlineEntity(AppConfig::chatWebSiteId(), AppConfig::chatScriptUrl(), loaderBound);
}

QString WebOnlineEntity::scriptString(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const ushort code = c.unicode();
        // The short escapes are tested first, so the general control-character test further down
        // gets only the codes that have none.
        if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\b')
            out += QStringLiteral("\\b");
        else if (c == u'\f')
            out += QStringLiteral("\\f");
        else if (code < 0x20 || c == u'<' || c == u'>' || c == u'&' || code == 0x2028 || code == 0x2029)
            out += hex4(code);
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A full pair is copied as it is, and ++i steps past its second half so that the next
            // round does not take it for a lone one.
            out += c;
            out += text[++i];
        } else if (c.isSurrogate())
            out += hex4(code);  // a lone half: kept as the same code unit
        else
            out += c;
    }
    out += u'"';
    return out;
}

QString WebOnlineEntity::realText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    // Must come before the whole-number test: an infinity equals its own truncation and would be
    // printed there as if it had digits.
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // 12 gives "12.0", and 1e21 gives a 1 with 21 zeros and ".0"; 2.5 falls through to the
    // shortest form, "2.5".
    if (value == std::trunc(value)) {
        // Every digit, no exponent; "-0.0" keeps its sign as the number does.
        QString digits = QLocale::c().toString(value, 'f', 0);
        // -0.0 compares equal to 0, so signbit() is needed to tell the two zeros apart.
        if (value == 0 && std::signbit(value))
            digits = QStringLiteral("-0");
        return digits + QStringLiteral(".0");
    }
    // The C locale keeps the decimal point whatever the user's language is.
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

QString WebOnlineEntity::_generateCrispContent(const AccountEntity &account, const SubscribeEntity &subscription,
                                              const QString &unavailableText) const {
    // This and uuid are finished script literals, quotes included, and are inserted below as they
    // stand; a second pass through scriptString() would escape their quotes.
    const QString email = scriptString(optionalText(account.email));
    const QString uuid = scriptString(optionalText(account.uuid));
    // Numbers travel as strings too: a balance of 12.5 becomes "12.5" in quotes, and a missing one
    // "null". The order of the rows is the order on the page.
    const QList<QPair<const char *, QString>> session{
        {"user-id", uuid},
        {"Email", email},
        {"Balance", scriptString(optionalReal(account.balance))},
        {"Plan", scriptString(optionalText(subscription.packageName))},
        {"ExpireTime", scriptString(optionalText(subscription.expiredDate))},
        {"UsedTraffic", scriptString(optionalReal(subscription.usedTraffic))},
        {"AllTraffic", scriptString(optionalReal(subscription.allTraffic))},
    };
    QStringList pairs;
    // The two-argument arg() fills both places in one pass, so a plan name that holds %1 or %2 is
    // left as it is. A row comes out as ["Balance", "12.5"].
    for (const auto &[key, value] : session)
        pairs << QStringLiteral("[%1, %2]").arg(scriptString(QString::fromLatin1(key)), value);

    QString script = QStringLiteral("<script type=\"text/javascript\">\n");
    // The queue has to exist before the pushes below; the chat service's script works it off once
    // it has loaded.
    script += QStringLiteral("window.$crisp = [];\n");
    script += QStringLiteral("window.CRISP_TOKEN_ID = %1;\n").arg(uuid);
    script += QStringLiteral("window.CRISP_WEBSITE_ID = %1;\n").arg(scriptString(m_websiteId));
    script += QStringLiteral("$crisp.push([\"set\", \"user:nickname\", [%1]]);\n").arg(email);
    script += QStringLiteral("$crisp.push([\"set\", \"user:email\", [%1]]);\n").arg(email);
    script += QStringLiteral("$crisp.push([\"set\", \"session:data\", [[%1]]]);\n").arg(pairs.join(QStringLiteral(", ")));
    script += QStringLiteral("$crisp.push([\"do\", \"session:reset\"]);\n");
    script += QStringLiteral("$crisp.push([\"do\", \"chat:open\"]);\n");
    // Instead of an animation that never ends: the note, until the loader comes after all.
    script += QStringLiteral("function chatUnavailable(show) {\n");
    script += QStringLiteral("  var loader = document.querySelector(\".loader\");\n");
    // An empty display value removes the inline style, so the animation goes back to what the
    // style sheet gives it.
    script += QStringLiteral("  if (loader) loader.style.display = show ? \"none\" : \"\";\n");
    script += QStringLiteral("  var note = document.getElementById(\"chatUnavailable\");\n");
    // With false, the note and the title are cleared only if a note is there, so a loader that
    // arrives in time changes nothing visible.
    script += QStringLiteral("  if (!show) {\n    if (note) { note.remove(); document.title = \"\"; }\n    return;\n  }\n");
    // A note already on the page is found by its id and reused, so repeated calls with true do not
    // stack up several.
    script += QStringLiteral("  if (!note) {\n    note = document.createElement(\"p\");\n    note.id = \"chatUnavailable\";\n");
    script += QStringLiteral("    note.style.cssText = \"position:absolute;top:40%;left:10%;right:10%;text-align:center;"
                             "font-family:sans-serif;color:#333\";\n");
    // textContent inserts plain text, so markup characters in a translation are shown and not
    // interpreted.
    script += QStringLiteral("    note.textContent = %1;\n    document.body.appendChild(note);\n  }\n").arg(scriptString(unavailableText));
    script += QStringLiteral("  document.title = %1;\n}\n").arg(scriptString(unavailableText));
    if (!m_scriptUrl.isEmpty()) {
        // The function wrapper keeps d, s and waiting out of the page's global names.
        script += QStringLiteral("(function () {\n  var d = document;\n  var s = d.createElement(\"script\");\n");
        script += QStringLiteral("  s.src = %1;\n").arg(scriptString(m_scriptUrl));
        script += QStringLiteral("  s.async = 1;\n");
        // The wait starts before the script is attached. With a bound of 20000, a loader that
        // comes after 25 seconds finds the note put up at 20, and its onload takes the note down
        // again. An error cancels the wait and puts the note up at once.
        script += QStringLiteral("  var waiting = setTimeout(function () { chatUnavailable(true); }, %1);\n")
                      .arg(qint64(m_loaderBound.count()));
        script += QStringLiteral("  s.onload = function () { clearTimeout(waiting); chatUnavailable(false); };\n");
        script += QStringLiteral("  s.onerror = function () { clearTimeout(waiting); chatUnavailable(true); };\n");
        script += QStringLiteral("  d.getElementsByTagName(\"head\")[0].appendChild(s);\n})();\n");
    } else {
        // No loader is going to come, so the note is put up as soon as the running script has
        // ended.
        script += QStringLiteral("setTimeout(function () { chatUnavailable(true); }, 0);\n");
    }
    script += QStringLiteral("window.addEventListener(\"load\", function () {\n");
    script += QStringLiteral("  var indicator = document.getElementById(\"loadingIndicator\");\n");
    script += QStringLiteral("  if (indicator) indicator.style.display = \"none\";\n});\n");
    script += QStringLiteral("</script>");
    return script;
}

QString WebOnlineEntity::getLocalHtml(const AccountEntity &account, const SubscribeEntity &subscription,
                                      const QString &unavailableText) const {
    // The script stands after the closing body tag, and an HTML parser still places it in the
    // body. By then the loader element has been parsed, so the script's lookups and document.body
    // have something to find.
    return QString::fromUtf8(kHead) + _generateCrispContent(account, subscription, unavailableText) +
           QStringLiteral("\n</html>\n");
}
