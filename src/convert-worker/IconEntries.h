#pragma once

#include "IconMaker.h"
#include "Magick.h"

#include "convert/WorkerMessages.h"

#include <cstddef>
#include <string>

// The size of the picture as seen, upright, where the wand holds it shrunk; 0 x 0 where the
// wand's size is the picture's.
struct SeenSize {
    std::size_t width = 0;
    std::size_t height = 0;
};

// The icon a request asks for, made from a picture already read, upright and in sRGB: each
// entry "( -clone 0 -resize G [-gravity center -extent NxN] )" as convert makes it, then the
// icon's bytes around them (see IconContainer.h), in memory only.
Outcome iconOf(const worker::Request& request, magick::Wand read, SeenSize seen,
               std::string warning);
