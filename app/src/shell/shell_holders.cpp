/*
 * Pairs the Shell layer's holder ids with their string names.
 */
#include "shell/shell_holders.h"

void ShellHolders::describe() {
    Holders::describe({
        {Intro, "intro"},
        {IntroCompleted, "intro_completed"},
    });
}

#include "moc_shell_holders.cpp"
