/*
 * Reads the effective user id from geteuid, which cannot fail.
 */
#include "core/platform/process_privilege.h"

#include <unistd.h>

unsigned Platform::effectiveUserId() { return unsigned(::geteuid()); }
