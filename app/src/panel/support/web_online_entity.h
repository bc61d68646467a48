#pragma once

#include <QString>
#include <chrono>
#include <optional>

struct AccountEntity;
struct SubscribeEntity;

// The local support page: a loader animation and one script element that hands the
// account and plan to the live-chat service and loads its loader script. A loader script that
// fails, or has not loaded within its bound, or a page without one, replaces the animation
// with a note saying the chat could not be loaded (also the page's title).
class WebOnlineEntity {
public:
    static constexpr std::chrono::milliseconds kLoaderBound{20000};

    // The live-chat service's site identifier and the address of its loader script (http or
    // https; empty: the page is written without the loader).
    WebOnlineEntity(QString websiteId, QString scriptUrl, std::chrono::milliseconds loaderBound = kLoaderBound);
    // From the environment settings (CHAT_WEBSITE_ID, CHAT_SCRIPT_URL).
    static WebOnlineEntity fromConfig(std::chrono::milliseconds loaderBound = kLoaderBound);

    // The whole page. The subscription's display fields must be filled already;
    // `unavailableText` is the note shown when the chat cannot be loaded.
    QString getLocalHtml(const AccountEntity &account, const SubscribeEntity &subscription,
                         const QString &unavailableText = {}) const;
    QString _generateCrispContent(const AccountEntity &account, const SubscribeEntity &subscription,
                                  const QString &unavailableText = {}) const;

    // A value as a script string literal, quotes included: escaped as a JSON string, and
    // "<", ">", "&", U+2028 and U+2029 as \u escapes too, so that no value can end the
    // script element or the line; it still reads back as the same text.
    static QString scriptString(const QString &text);
    // A real as text: a whole number is its digits and ".0" (never an exponent), any other
    // the shortest text that reads back as the same number.
    static QString realText(double value);

private:
    QString m_websiteId;
    QString m_scriptUrl;
    std::chrono::milliseconds m_loaderBound;
};
