#pragma once
// Sample tree for the layer check: included beside its includer.
