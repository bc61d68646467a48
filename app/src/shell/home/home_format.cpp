/*
 * Hands views the used-to-total ratio worked out by panel_format.
 */
#include "shell/home/home_format.h"

#include "panel/utils/panel_format.h"

double HomeFormat::progressRatio(double used, double total) { return panel_format::calculateProgressRatio(used, total); }

#include "moc_home_format.cpp"
