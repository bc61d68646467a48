#include "core/utils/owner_only.h"

#include <QDir>
#include <QFileInfo>

bool makeOwnerOnlyPath(const QString &path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    if (parent == clean || !makeOwnerOnlyPath(parent))
        return false;
    // Another process may have made it in the meantime.
    return QDir().mkdir(clean, kOwnerOnlyFolder) || QFileInfo(clean).isDir();
}
