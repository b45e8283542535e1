#pragma once

#include "convert/WorkerMessages.h"

#include <optional>
#include <string>
#include <string_view>

// What became of one picture: an icon (perhaps with a warning about the picture) or a failure.
struct Outcome {
    bool converted = false;
    std::string icon;
    std::string warning; // the decoder's words when it read the picture with trouble
    worker::Reason reason = worker::Reason::Failed;
    std::string words;

    static Outcome made(std::string icon, std::string warning);
    static Outcome failed(worker::Reason reason, std::string words);
    // A failure the library reported: out of memory when it was a resource limit, else the
    // reason given, with the library's words (or `unsaid` when it gave none).
    static Outcome failedInLibrary(const struct LibraryReport& report, worker::Reason otherwise,
                                   const char* unsaid);
    // The Icon or Failure frame that tells the program.
    std::string frame() const;
};

// Makes the icon the request asks for out of a picture's bytes. Each entry's pixels are the ones
//   convert [-define jpeg:size=WxH] - -auto-orient -profile sRGB.icc [-background none]
//           -resize G [-gravity center -extent NxN] -depth 8 rgba:-
// gives (with "( -clone 0 ... )" for each further entry), and the icon around them is written
// here (see IconContainer.h), in memory only. Whatever the bytes are, the answer is an Outcome:
// nothing here throws or ends the worker.
Outcome makeIcon(const worker::Request& request, std::string_view picture);

// Makes the icon straight from the picture's open file where the picture is a PNG or TIFF large
// enough to be read shrunk, row by row, without its bytes ever being held whole; nothing when it
// is to be read whole and given to makeIcon. The file is read from its start, by pread.
std::optional<Outcome> makeIconFromFile(const worker::Request& request, int file);
