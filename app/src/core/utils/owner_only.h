#pragma once

#include <QFileDevice>

// The mode of every file the client writes that may hold destinations or settings: its
// owner reads and writes it, nobody else (as the core's own files).
inline constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
