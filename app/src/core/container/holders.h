#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <initializer_list>

// The state holders views lease, for QML's Lease element. Each layer names the holders of its
// own views in an enumeration of its own (EngineHolders, PanelHolders, ShellHolders), numbered
// apart from the others', and describes each one here at start (wireLayers in the App layer):
//   Lease { id: stats; holder: EngineHolders.Stats }
// A value stands for the name its holder is registered under (a holder class's kHolder, or a
// preference's key); None leases nothing.
namespace Holders {
Q_NAMESPACE
QML_ELEMENT

enum Holder { None = 0 };
Q_ENUM_NS(Holder)

struct Description {
    int holder;
    const char *name;
    // A family: one instance per key (an order's trade number, a plan's id), leased only with a key.
    bool family = false;
};
// Describes a layer's holders; a value described twice keeps its first description.
void describe(std::initializer_list<Description> holders);

// The registered name of `holder`; empty for None and for a value no layer described.
QString name(int holder);
bool isFamily(int holder);
}  // namespace Holders
