// Compiled as a source of the Core layer, against its include roots: its own headers are found.
#include "core/container/app_container.h"
#include "core/router/app_routes.h"
