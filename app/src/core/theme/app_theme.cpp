/*
 * Constructs the theme object; its colours and sizes are initialised in the class, so only the
 * font family is passed in.
 */
#include "core/theme/app_theme.h"

AppTheme::AppTheme(QString fontFamily, QObject *parent) : QObject(parent), m_fontFamily(std::move(fontFamily)) {}

#include "moc_app_theme.cpp"
