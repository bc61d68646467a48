#pragma once

#include "core/utils/result.h"

#include <QString>

// What a core call answers: nothing when the core accepted it, else the failure's text: the
// core's own error text, or what kept the call from reaching the core (the library or one
// of its functions missing, a text that cannot be handed over).
using CoreAnswer = Result<void, QString>;
