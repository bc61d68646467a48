#pragma once
// Sample tree for the layer check: a lower file reaching up.
#include "shell/home/upper.h"
#include "lower_helper.h"
