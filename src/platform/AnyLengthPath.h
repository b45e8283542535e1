#pragma once

#include <QByteArray>

#include <sys/types.h>

// Opens a path as open(2) does, also when it is longer than the system's longest path (a
// folder tree may be any depth): such a path is then opened folder by folder with openat,
// following links as open does. Returns the descriptor, or -1 with errno set.
int openAnyLength(const QByteArray& path, int flags, mode_t mode = 0);
