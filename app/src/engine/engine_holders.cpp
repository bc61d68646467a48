/*
 * Hands Holders::describe a text name for each Holder value; the table is written by hand, so a
 * new enum value needs its own row.
 */
#include "engine/engine_holders.h"

void EngineHolders::describe() {
    Holders::describe({
        {ActiveProxy, "activeProxy"},
        {AddProfile, "addProfile"},
        {DisableExperimentalFeatureNotice, "disable_experimental_feature_notice"},
        {ForegroundProfilesUpdate, "foregroundProfilesUpdate"},
        {ProfilesOverview, "profilesOverview"},
        {ProxiesOverview, "proxiesOverview"},
        {Stats, "stats"},
    });
}

#include "moc_engine_holders.cpp"
