# Brindlewick's items in the right-click menu of GNOME Files (Nautilus), which nautilus-python
# loads from share/nautilus-python/extensions: "Make Icons Here" converts the selected pictures
# and folders at once, each icon beside its picture, with the size and choices the window last
# stored; "Make Icons..." opens the window with them in its list. Both are offered when every
# selected item is a picture Brindlewick reads, or a folder, on this computer.
import os
import subprocess
import threading

from gi.repository import GObject, Nautilus

PROGRAM = "brindlewick"
PICTURE_EXTENSIONS = "jpg,jpeg,png,gif,bmp,tif,tiff,webp,heic,heif,avif"
MAKE_ICONS_HERE = [PROGRAM, "--convert", "--beside", "--notify", "--ext", PICTURE_EXTENSIONS]
MAKE_ICONS_IN_WINDOW = [PROGRAM]

PICTURE_TYPES = frozenset(
    {
        "image/jpeg",
        "image/png",
        "image/gif",
        "image/bmp",
        "image/tiff",
        "image/webp",
        "image/heic",
        "image/heif",
        "image/avif",
    }
)


def local_path(file_info):
    """The item's path as bytes, the name's own bytes whatever they are; None for an item that
    is not a file of this computer (on a server, in the trash, in the recent list)."""
    path = file_info.get_location().get_path()
    return None if path is None else os.fsencode(path)


def is_picture_or_folder(file_info):
    return file_info.is_directory() or file_info.get_mime_type() in PICTURE_TYPES


def start(arguments):
    """Starts the program with that argument list, no shell between, and returns at once.
    A thread of its own waits for it, so that it leaves no zombie behind in Nautilus."""
    process = subprocess.Popen(
        arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, start_new_session=True
    )
    threading.Thread(target=process.wait, daemon=True).start()
    return process


def menu_item(name, label, tip, arguments):
    """An item of the right-click menu that starts the program with those arguments."""
    item = Nautilus.MenuItem(name=name, label=label, tip=tip, icon="brindlewick")
    item.connect("activate", lambda _item: start(arguments))
    return item


class BrindlewickMakeIcons(GObject.GObject, Nautilus.MenuProvider):
    # Nautilus 43 and later call get_file_items(files); the ones before, (window, files).
    def get_file_items(self, *arguments):
        files = arguments[-1]
        if not files or not all(is_picture_or_folder(item) for item in files):
            return []
        paths = [local_path(item) for item in files]
        if None in paths:
            return []
        return [
            menu_item(
                "BrindlewickMakeIcons::Here",
                "Make Icons Here",
                "Make icons of the selected pictures and folders, each beside its picture",
                MAKE_ICONS_HERE + paths,
            ),
            menu_item(
                "BrindlewickMakeIcons::Window",
                "Make Icons...",
                "Open Brindlewick with the selected pictures and folders in its list",
                MAKE_ICONS_IN_WINDOW + paths,
            ),
        ]
