#pragma once

#include "core/platform/window_frame.h"

#include <QStringList>

// The platform plug-ins registered by the host, reached by the app's own code.
namespace Platform {
WindowFrame *windowFrame();
void setWindowFrame(WindowFrame *frame);
// The names registered so far, in registration order.
QStringList registeredPlugins();
void recordRegistration(const QString &name);
}  // namespace Platform
