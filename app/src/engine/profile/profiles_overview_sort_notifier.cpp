#include "engine/profile/profiles_overview_sort_notifier.h"

#include "moc_profiles_overview_sort_notifier.cpp"
