#!/usr/bin/python3
"""Stands in for GNOME Files (Nautilus) before a nautilus-python extension: loads the extension
with the real Nautilus 4.0 bindings, selects every entry of a folder, asks the extension for its
items as Nautilus does on a right click, and can activate one of them. Used by tests as:

    nautilus_menu.py EXTENSION FOLDER [--window-argument] [--activate LABEL [--run]]

--window-argument calls get_file_items(window, files) as Nautilus did before version 43.
The chosen item's program is recorded, and started only with --run (then waited for).
Writes one JSON object: {"offered": [label...], "started": [[argument...]...], "exitCodes": [...]}
where each argument is text with the bytes that are not UTF-8 escaped (Python's
"surrogateescape"). Exits 4 when the Nautilus bindings are not installed."""
import argparse
import json
import os
import sys
import types

import gi

try:
    gi.require_version("Nautilus", "4.0")
    from gi.repository import Gio, GObject, Nautilus
except (ValueError, ImportError) as error:
    print(f"no Nautilus 4.0 bindings: {error}", file=sys.stderr)
    sys.exit(4)


class LocalFile(GObject.GObject, Nautilus.FileInfo):
    """A file of this computer as Nautilus hands it to extensions: Nautilus's own file objects
    exist only inside Nautilus, so this one implements the same interface, from GIO as they do."""

    def __init__(self, path):
        super().__init__()
        self.location = Gio.File.new_for_path(path)
        self.info = self.location.query_info(
            "standard::content-type,standard::type", Gio.FileQueryInfoFlags.NONE, None
        )

    def do_get_location(self):
        return self.location

    def do_get_uri(self):
        return self.location.get_uri()

    def do_get_uri_scheme(self):
        return self.location.get_uri_scheme()

    def do_get_name(self):
        return self.location.get_basename()

    def do_get_file_type(self):
        return self.info.get_file_type()

    def do_is_directory(self):
        return self.info.get_file_type() == Gio.FileType.DIRECTORY

    def do_get_mime_type(self):
        return Gio.content_type_get_mime_type(self.info.get_content_type())


def load_extension(path):
    # Loaded from its file as nautilus-python loads it, under a name of the test's own.
    module = types.ModuleType("extension_under_test")
    module.__file__ = path
    with open(path, "rb") as source:
        exec(compile(source.read(), path, "exec"), module.__dict__)
    return module


def menu_providers(module):
    return [
        value
        for value in vars(module).values()
        if isinstance(value, type)
        and issubclass(value, Nautilus.MenuProvider)
        and value.__module__ == module.__name__
    ]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("extension")
    parser.add_argument("folder")
    parser.add_argument("--window-argument", action="store_true")
    parser.add_argument("--activate")
    parser.add_argument("--run", action="store_true")
    options = parser.parse_args()

    extension = load_extension(options.extension)
    started = []
    processes = []
    real_start = extension.start

    def recording_start(arguments):
        started.append([os.fsdecode(argument) for argument in arguments])
        if options.run:
            processes.append(real_start(arguments))

    extension.start = recording_start

    folder = os.fsencode(options.folder)
    files = [LocalFile(os.path.join(folder, name)) for name in sorted(os.listdir(folder))]
    items = []
    for provider in menu_providers(extension):
        arguments = (None, files) if options.window_argument else (files,)
        items += provider().get_file_items(*arguments)
    offered = [item.props.label for item in items]

    if options.activate is not None:
        for item in items:
            if item.props.label == options.activate:
                item.activate()

    exit_codes = [process.wait(timeout=120) for process in processes]
    json.dump({"offered": offered, "started": started, "exitCodes": exit_codes}, sys.stdout)


if __name__ == "__main__":
    main()
