#pragma once

#include "Magick.h"
#include "ShrinkingCanvas.h"

#include "convert/WorkerMessages.h"

#include <cstdint>
#include <optional>
#include <string>

// A large picture read by a decoder of its own (not ImageMagick's) and made smaller as it was
// read, with what ImageMagick needs to treat it as the picture it came from.
struct ShrunkPicture {
    std::optional<ShrinkingCanvas> canvas;
    std::uint32_t storedWidth = 0; // the picture's full size, as stored
    std::uint32_t storedHeight = 0;
    std::string iccProfile;      // empty when it has none
    int orientation = 0;         // EXIF's 1 to 8; 0 when the picture says none
    bool decodedUpright = false; // the decoder applied the container's turns itself
    // ImageMagick's own decoder would have given a palette (a PNG of grey or of a palette, a
    // TIFF of a palette), which it resizes with another filter: the icon takes that filter too.
    bool decodedAsPalette = false;
};

// What became of an attempt to read a picture shrunk: it was, or it is no case for shrinking
// (too small, or laid out in a way only ImageMagick's decoder reads) and goes the usual way, or
// the picture failed.
struct Shrinking {
    enum class Status { NotShrunk, Shrunk, Failed };
    Status status = Status::NotShrunk;
    ShrunkPicture picture;
    worker::Reason reason = worker::Reason::Damaged;
    std::string words;

    static Shrinking notShrunk() { return {}; }
    static Shrinking failed(worker::Reason reason, std::string words) {
        Shrinking failure;
        failure.status = Status::Failed;
        failure.reason = reason;
        failure.words = std::move(words);
        return failure;
    }
};

// What a shrinking decoder is asked for: the size the decoded picture must keep at least, in the
// picture's own orientation once turned upright (the request's hint), or 0 x 0 for none.
struct WantedSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The shrunk picture as ImageMagick's picture, 16 bits, with its profile and its orientation
// for what follows (turning upright, colour management) to treat as the decoders' own. False
// when the library refused the pixels.
bool constituteShrunk(const ShrunkPicture& shrunk, MagickWand* wand);
