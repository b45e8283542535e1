// The worker's own decoders for large PNG and TIFF pictures, which read a picture row by row
// from its file and shrink it on the way. Properties: nothing is read or written outside what
// they own (the sanitizers watch), and a picture they say they read is complete, of the size
// the shrinking gives, within the limits.

#include "FuzzCheck.h"

#include "FileStream.h"
#include "Limits.h"
#include "Magick.h"
#include "PngShrinking.h"
#include "TiffShrinking.h"

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        MagickWandGenesis();
        setResourceLimits();
        return true;
    }();
    (void)ready;
    const int fd = ::memfd_create("picture", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) != ssize_t(size)) {
        ::close(fd);
        return 0;
    }
    FileStream file(fd);
    // Small entries ask for little, so that nearly any picture is one to shrink.
    const WantedSize wanted{4, 4};
    const Shrinking shrinking =
        size > 0 && data[0] == 0x89 ? shrinkPng(file, wanted) : shrinkTiff(file, wanted);
    if (shrinking.status == Shrinking::Status::Shrunk) {
        const ShrunkPicture& picture = shrinking.picture;
        fuzzCheck(picture.canvas.has_value() && picture.canvas->complete(),
                  "a picture read shrunk is complete");
        const ShrinkingCanvas& canvas = *picture.canvas;
        fuzzCheck(canvas.pixels().size() == std::size_t(canvas.width()) * canvas.height() *
                                                std::size_t(canvas.channels()),
                  "every shrunk pixel is there");
        fuzzCheck(!exceedsLimits(picture.storedWidth, picture.storedHeight),
                  "a picture read is within the limits");
    }
    ::close(fd);
    return 0;
}
