/*
 * Gives views the current year through app_clock, so a fixed moment applies here too.
 */
#include "core/utils/clock_view.h"

#include "core/utils/clock.h"

int ClockView::year() const { return app_clock::now().date().year(); }

#include "moc_clock_view.cpp"
