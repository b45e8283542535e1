#pragma once

#include <string>

// Open files handed to another process over a Unix socket (SCM_RIGHTS): the receiver gets its
// own descriptor of the same open file, and never the file's path.

// A connected pair of Unix stream sockets, each closed on exec; false (errno set) when the
// system has none to give.
bool makeSocketPair(int (&ends)[2]);

// Sends every byte of `bytes` on `socket`, the open file `file` with the first of them. False
// (errno set) when the other end has gone or the system refuses; no SIGPIPE is raised.
bool sendWithFile(int socket, const std::string& bytes, int file);
