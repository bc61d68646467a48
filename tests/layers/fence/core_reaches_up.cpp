// Compiled as a source of the Core layer, against its include roots: a header of a higher
// layer is not found there, so this must not compile.
#include "core/container/app_container.h"
#include "panel/auth/auth_notifier.h"
