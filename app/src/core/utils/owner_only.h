#pragma once

#include <QFileDevice>
#include <QString>

// The mode of every file the client writes that may hold destinations or settings: its
// owner reads and writes it, nobody else (as the core's own files).
inline constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The same for the client's folders: only their owner lists, enters and changes them.
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnly | QFileDevice::ExeOwner;

// Makes the folder and every missing folder above it, each owner-only from its creation
// (folders that were there already keep their mode). Whether the folder is there afterwards.
bool makeOwnerOnlyPath(const QString &path);
