#pragma once
// Sample tree for the layer check: a lower file reaching up.
#include "features/home/upper.h"
#include "lower_helper.h"
