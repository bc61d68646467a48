/*
 * Keeps one process-wide table from holder number to registered name and family flag, filled by
 * describe() and read by name() and isFamily().
 */
#include "core/container/holders.h"

#include <QHash>

namespace {
struct Described {
    QString name;
    bool family = false;
};

QHash<int, Described> &described() {
    static QHash<int, Described> holders;
    return holders;
}
}  // namespace

void Holders::describe(std::initializer_list<Description> holders) {
    for (const Description &holder : holders)
        if (holder.holder != None && !described().contains(holder.holder))
            described().insert(holder.holder, {QString::fromLatin1(holder.name), holder.family});
}

// An unknown number yields a default Described, and the lookup adds no entry.
QString Holders::name(int holder) { return described().value(holder).name; }

bool Holders::isFamily(int holder) { return described().value(holder).family; }

#include "moc_holders.cpp"
