#pragma once

// The App layer's wiring of the layers into Core, which names none of them: every layer's
// pages go into the router's table (with the pages its rules send the user to), and every
// layer's holders into the names views lease them by. Start-up does this before the first
// router or view is made; later calls change nothing.
void wireLayers();
