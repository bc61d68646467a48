#pragma once
// Sample tree for the layer check: a feature folder not given a layer.
