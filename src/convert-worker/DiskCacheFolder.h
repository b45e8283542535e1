#pragma once

// A folder of the worker's own where ImageMagick may keep a picture's pixels on disk: the last
// resort for a picture that no decoder of ours reads shrunk and that may not fit in the memory
// ImageMagick may use (a large interlaced PNG, a CMYK scan). It is made only for such a picture,
// in TMPDIR (or /tmp) as brindlewick-convert-PID-XXXXXX, private to the user, and removed with
// the picture, also when the worker gives up on it; any other picture leaves the temporary
// folder untouched. Folders of that shape left by workers that were killed are removed the next
// time a folder is made, once their process is gone.
//
// While none is open, ImageMagick has no disk at all, and where none can be made a picture too
// large for its memory fails as before.
class DiskCacheFolder {
public:
    // Makes the folder and lets ImageMagick use it, up to the disk the system's policy allows.
    DiskCacheFolder();
    // Takes the disk away again and removes the folder with whatever is left in it.
    ~DiskCacheFolder();
    DiskCacheFolder(const DiskCacheFolder&) = delete;
    DiskCacheFolder& operator=(const DiskCacheFolder&) = delete;

    // Removes the open folder, if any; only what a signal handler may do.
    static void removeFromHandler();
};
