#pragma once

#include "convert/IconSize.h"
#include "convert/WorkerMessages.h"

// What the converter is asked to make of one picture (the coder is left for the
// converter to fill in from the picture's first bytes). No path ever appears in
// it.
//   - a preset or typed N becomes the geometry "NxN", so the picture fits
//   inside N x N whatever
//     its shape, and a typed "WxH" fits inside W x H; no size means the picture
//     as it is;
//   - with a known box, a JPEG decoder is told the size it may scale down to
//   while decoding
//     (twice the box), which keeps large photos cheap;
//   - several sizes and square icons as IconShape says, where the box is known.
worker::Request workerRequest(const IconSize& size, const IconShape& shape);
