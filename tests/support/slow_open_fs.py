#!/usr/bin/python3
"""A read-only view of a folder whose every file open takes a few seconds, as on a slow network
folder or a disk waking up. Used by tests as: slow_open_fs.py SOURCE MOUNTPOINT SECONDS; it runs
in the foreground until the mount point is unmounted or the process is ended."""
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class SlowOpens(Operations):
    def __init__(self, root, seconds):
        self.root = root
        self.seconds = seconds

    def _path(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        return {key: getattr(st, key) for key in ("st_mode", "st_nlink", "st_size", "st_uid",
                                                  "st_gid", "st_atime", "st_mtime", "st_ctime")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        time.sleep(self.seconds)
        return os.open(self._path(path), os.O_RDONLY)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


if __name__ == "__main__":
    FUSE(SlowOpens(sys.argv[1], float(sys.argv[3])), sys.argv[2], foreground=True, ro=True)
