/*
 * Decides a text's direction by letting each word vote through its first strongly directional
 * character; words without one, such as "123", have no vote.
 */
#include "core/utils/text_direction.h"

#include <QStringList>

namespace {
bool isRtlScript(QChar::Script script) {
    return script == QChar::Script_Hebrew || script == QChar::Script_Arabic;
}
}  // namespace

Qt::LayoutDirection textDirection(const QString &text) {
    int strongWords = 0;
    int rtlWords = 0;
    for (const QString &word : text.split(QChar(u' '), Qt::SkipEmptyParts)) {
        for (const QChar c : word) {
            const QChar::Direction d = c.direction();
            if (d == QChar::DirL) {
                ++strongWords;
                break;
            }
            if (d == QChar::DirR || d == QChar::DirAL) {
                ++strongWords;
                // Other right-to-left scripts count as strong words only.
                rtlWords += isRtlScript(c.script());
                break;
            }
        }
    }
    // Integer form of the 40% limit: 2 of 5 words gives 20 > 20, left-to-right; 3 of 5 gives 30 >
    // 20, right-to-left.
    return strongWords > 0 && rtlWords * 10 > strongWords * 4 ? Qt::RightToLeft : Qt::LeftToRight;
}

std::optional<Qt::LayoutDirection> inputTextDirection(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return textDirection(text);
}

#include "moc_text_direction.cpp"
