#pragma once
// Sample tree for the layer check: a higher file building on a lower one, as it should.
#include "core/lower.h"
#include <QString>
