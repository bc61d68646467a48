#pragma once

#include "panel/plan/user_plan_entity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the plan screens show of a plan's `content`. The panel keeps feature lines there as a
// JSON list; each line passes the notice sanitiser in its card form (links and inline
// emphasis only, never a picture) within the same bounds. Panels that hold HTML or Markdown
// there instead get it as plain lines. Every result is Qt StyledText, without bidi controls.
namespace plan_content {

// Of one feature line only this much is read: several times what a line can show, so that
// a huge or deeply nested line costs no more than a short one.
inline constexpr qsizetype kMaxLineInput = 64 * 1024;
// Of a content that is no list only this much is read.
inline constexpr qsizetype kMaxPlainInput = 64 * 1024;
// A plain line longer than this is cut with an ellipsis.
inline constexpr qsizetype kMaxPlainLine = 512;
// A plan shows at most this many lines.
inline constexpr int kMaxLines = 64;

// One feature line as StyledText: the sanitiser's card form of its markup.
QString featureLine(const QString &html);

// The text of HTML or Markdown as lines: markup removed, pictures dropped, links as their
// text, entities decoded, empty lines left out; bounded as above. Plain text, not escaped.
QStringList plainLines(const QString &content);

// The lines a plan shows, each StyledText: its feature lines when the content is a list of
// them; the plain lines of a content that is no JSON at all (escaped); none otherwise.
QStringList displayLines(const std::optional<QString> &content, const std::optional<QList<PlanContentEntity>> &lines);

}  // namespace plan_content
