#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The resource limits every conversion runs under, set once as the worker starts:
//   - one thread (unless MAGICK_THREAD_LIMIT says otherwise): the program runs workers side by
//     side, so threads inside one only compete with its neighbours;
//   - a few hundred MB of memory and map; disk only in the worker's own folder, as the last
//     resort for a picture too large for memory that no decoder of ours reads shrunk (see
//     DiskCacheFolder.h);
//   - the largest side and area a picture may have.
// There is deliberately no time limit here: ImageMagick 6 counts its time from the first
// picture the process ever touched, and a worker that has lived that long dies with a fatal
// error in the middle of whatever picture it has. Each picture gets its own deadline instead
// (see Serving.cpp).
void setResourceLimits();

// True when a picture of that size is more than the worker takes on: the limits set here, or the
// machine's own ImageMagick policy where it is stricter (a policy can only lower them).
bool exceedsLimits(std::uint64_t width, std::uint64_t height);

// The words for a picture of that size that is more than the worker takes on: its size, and the
// limit it is beyond ("20000 x 3000, wider or taller than 16384 pixels"); nothing when it fits.
std::optional<std::string> tooLargeWords(std::uint64_t width, std::uint64_t height);

// The words for a picture wider or taller than any the worker walks through, whatever the
// system's policy (a JPEG decoded scaled is held to the policy at its scaled size, but its
// decoder still reads every block); nothing when it is not.
std::optional<std::string> tooWideToWalk(std::uint64_t width, std::uint64_t height);
