#pragma once

// The effective user id of this process; throws when it cannot be read.
namespace Platform {
unsigned effectiveUserId();
}
