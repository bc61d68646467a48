#pragma once
// Sample tree for the layer check: a folder beside the layers, given none.
