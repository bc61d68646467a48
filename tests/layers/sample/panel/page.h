#pragma once
// Sample tree for the layer check: a file of a middle layer.
