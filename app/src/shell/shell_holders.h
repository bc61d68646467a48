#pragma once

#include "core/container/holders.h"

// The holders the Shell layer's views lease (see core/container/holders.h).
namespace ShellHolders {
Q_NAMESPACE
QML_ELEMENT

enum Holder {
    Intro = 300,
    IntroCompleted,
};
Q_ENUM_NS(Holder)

void describe();
}  // namespace ShellHolders
