#pragma once
// Sample tree for the layer check: a lower file reaching up by a relative path.
#include "../../panel/page.h"
