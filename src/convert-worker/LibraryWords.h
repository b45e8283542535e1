#pragma once

#include "Magick.h"

#include <string>

// What ImageMagick said about a call: how bad it was, and its words as a user may read them.
struct LibraryReport {
    ExceptionType severity = UndefinedException;
    std::string words;

    bool isError() const { return severity >= ErrorException; }
    bool isWarning() const { return severity >= WarningException && severity < ErrorException; }
    // The library stopped because a resource limit (memory, map, disk) ran out. A pixel cache
    // that finds none of them left says so as a cache error ("cache resources exhausted").
    bool isResourceLimit() const {
        return severity == ResourceLimitError || severity == ResourceLimitFatalError ||
               severity == CacheError || severity == CacheFatalError;
    }
};

// The library's words without what only its own developers need: the source location it
// appends (" @ error/jpeg.c/ReadJPEGImage/1174") and the quotes around a file name a picture
// read from memory never has ("`'").
std::string plainWords(std::string text);
// The same of a reason and its description, put together as the wand does: "reason
// (description)".
std::string plainWords(const char* reason, const char* description);

// What the wand's calls have said since its exception was last cleared.
LibraryReport wandReport(MagickWand* wand);

// What reading a picture into the wand said. ImageMagick 6 keeps a decoder's warnings (and some
// of its errors) on the picture rather than on the wand, so both are asked; the worse one wins.
LibraryReport readingReport(MagickWand* wand);
