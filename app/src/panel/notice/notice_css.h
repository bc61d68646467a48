#pragma once

#include <QString>
#include <QStringList>

// The style texts of a notice body (a <style> element's rules, an element's style attribute),
// read strictly: what is read is written again from its parts; a text with any part that
// cannot be read, or that would load something (url(), @import) or hide what it says
// (escapes), is left out whole, and each problem says where and what.
namespace notice_css {

struct Reading {
    QString css;          // empty when there are problems
    QStringList problems;  // "line 1, column 7: expected ':' after 'color'"
};

// A style sheet: rules of selectors and a block of declarations.
Reading styleSheet(const QString &text);
// A style attribute: declarations only.
Reading declarations(const QString &text);

}  // namespace notice_css
