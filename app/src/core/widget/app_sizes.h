#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Layout constants in logical pixels, read in views as AppSize.TEXTFORMFIELD_PADDING_HEIGHT etc.
namespace AppSize {
Q_NAMESPACE
QML_ELEMENT
enum Value { TEXTFORMFIELD_PADDING_HEIGHT = 15, TEXTFORMFIELD_CONTENTPADDING_HEIGHT = 10 };
Q_ENUM_NS(Value)
}  // namespace AppSize

namespace IconSize {
Q_NAMESPACE
QML_ELEMENT
enum Value { INPUT_BOX_ICON_SIZE = 20 };
Q_ENUM_NS(Value)
}  // namespace IconSize

namespace FontSize {
Q_NAMESPACE
QML_ELEMENT
enum Value { SMALLEST_SIZE = 10, SMALL_SIZE = 12, SUBTITLE_FONT_SIZE = 12, DEFAULT_SIZE = 14, LARGE_SIZE = 16 };
Q_ENUM_NS(Value)
}  // namespace FontSize
