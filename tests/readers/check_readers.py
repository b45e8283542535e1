#!/usr/bin/python3
"""Icons the program makes, opened by the readers people's systems use.

Makes small pictures in every format the program reads, converts them with the real program in
each configuration below, checks every icon's bytes against the ICO layout, and reads every entry
with Pillow, Qt, gdk-pixbuf and icotool (and a Windows reader under wine when given), comparing
each with ImageMagick's own rendering of the picture at that entry's size.
"""
import argparse
import collections
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402
from PIL import Image, ImageChops, ImageStat  # noqa: E402

PROFILES = "/usr/share/color/icc/ghostscript/"
SEVERAL = [16, 20, 24, 32, 40, 48, 64, 72, 96, 256]
# Name, options, and the entries expected: (side, squared).
CONFIGS = [(f"{n} one", ["--size", str(n), "--one-size", "--keep-shape"], [(n, False)])
           for n in (16, 32, 48, 256)]
CONFIGS.append(("256 several square", ["--size", "256", "--several-sizes", "--square"],
                [(n, True) for n in SEVERAL]))

# The two pictures the others are made from: a smooth photo-like scene, different along both
# axes so that a flip or a turn shows, and a translucent disc with a soft edge on transparency.
# Both carry a resolution, as photos do: it is no concern of an icon's.
SCENE = ("-size 200x300 gradient:#e03010-#2050d0 -rotate 90 "
         "( -size 300x200 radial-gradient:#40d060-#40d06000 ) -composite "
         "( -size 300x200 gradient:white-gray50 ) -compose Multiply -composite "
         "-units PixelsPerInch -density 96")
DISC = ("-size 240x160 gradient:#f0a020-#8020c0 ( -size 240x160 xc:black -fill gray75 "
        "-draw 'circle 120,80 120,20' -blur 0x8 ) -alpha off -compose CopyOpacity -composite "
        "-units PixelsPerInch -density 96")
SRGB, A98 = PROFILES + "srgb.icc", PROFILES + "a98.icc"
# Picture, how ImageMagick makes it, and how many levels its entries may be off.
PICTURES = [
    ("scene-jpeg.jpg", SCENE + " -depth 8 -quality 95", 6),
    ("scene-png.png", SCENE + " -depth 8", 6),
    ("scene-gif.gif", SCENE, 6),
    ("scene-bmp.bmp", SCENE + " -depth 8", 6),
    ("scene-tiff.tif", SCENE + " -depth 8", 6),
    ("scene-webp.webp", SCENE + " -quality 95", 6),
    ("scene-heic.heic", SCENE + " -depth 8 -quality 95", 6),
    ("scene-avif.avif", SCENE + " -depth 8 -quality 95", 6),
    ("disc-png.png", DISC + " -depth 8", 6),
    ("disc-tiff.tif", DISC + " -depth 8", 6),
    ("disc-webp.webp", DISC + " -define webp:lossless=true", 6),
    ("disc-gif.gif", DISC, 6),
    ("grey-jpeg.jpg", SCENE + " -colorspace Gray -depth 8", 6),
    ("grey-png.png", SCENE + " -colorspace Gray -depth 8", 6),
    ("deep-png.png", SCENE + " -depth 16 PNG48:", 6),
    ("palette-png.png", "-size 120x90 xc:none -fill #d02030 -draw 'rectangle 10,10 70,60' "
     "-fill #2040c0 -draw 'circle 80,50 80,20' PNG8:", 6),
    ("one-pixel.png", "-size 1x1 xc:#3080c0", 6),
    ("thin.png", "-size 200x3 gradient:#e03010-#2050d0 -rotate 90", 6),
    ("turned-jpeg.jpg", SCENE + " -depth 8 -quality 95", 6),  # turned by EXIF_TURNED below
    ("turned-tiff.tif", SCENE + " -depth 8 -orient RightTop", 6),
    ("profile-png.png", f"{SCENE} -depth 8 -profile {SRGB} -profile {A98}", 10),
    ("profile-jpeg.jpg", f"{SCENE} -depth 8 -quality 95 -profile {SRGB} -profile {A98}", 10),
]

# ImageMagick writes no EXIF block of its own, so the JPEG gets this one, after its JFIF block:
# orientation 6, to be turned a quarter clockwise to be seen upright.
EXIF_TURNED = (b"Exif\0\0II*\0" + struct.pack("<IHHHIHHI", 8, 1, 0x0112, 3, 1, 6, 0, 0))

failures = []


def fail(kind, where, words):
    failures.append((kind, f"{where}: {words}"))


def run(arguments, **options):
    return subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          **options)


def make_pictures(folder):
    for name, making, _ in PICTURES:
        words = shlex.split(making)
        # A final "CODER:" picks the writer; the name gives the rest.
        coder = words.pop() if words[-1].endswith(":") else ""
        path = os.path.join(folder, name)
        made = run(["convert"] + words + [coder + path])
        if made.returncode != 0 or not os.path.isfile(path):
            sys.exit(f"cannot make {name}: {made.stderr}")
        if name == "turned-jpeg.jpg":
            data = open(path, "rb").read()
            at = 4 + struct.unpack_from(">H", data, 4)[0] if data[2:4] == b"\xff\xe0" else 2
            segment = b"\xff\xe1" + struct.pack(">H", 2 + len(EXIF_TURNED)) + EXIF_TURNED
            open(path, "wb").write(data[:at] + segment + data[at:])
        if name.startswith("turned") and run(["identify", "-format", "%[orientation]", path]
                                             ).stdout != "RightTop":
            sys.exit(f"{name} was not made turned")


def make_references(folder, name, making):
    """ImageMagick's rendering of the picture at every entry size the configurations ask for,
    upright and in sRGB, as {(side, squared): RGBA image}."""
    source = os.path.join(folder, name)
    tagged = "-profile" in making
    wanted = sorted({entry for _, _, entries in CONFIGS for entry in entries})
    arguments = ["convert", source + "[0]", "-auto-orient", "-colorspace", "sRGB"]
    arguments += ["-profile", SRGB] if tagged else []
    paths = {}
    for side, squared in wanted:
        path = os.path.join(folder, "reference", f"{name}-{side}{'s' if squared else ''}.png")
        paths[side, squared] = path
        one = ["-resize", f"{side}x{side}"]
        if squared:
            one += ["-background", "none", "-gravity", "center", "-extent", f"{side}x{side}"]
        arguments += ["(", "-clone", "0"] + one + ["-depth", "8", "-write", "PNG32:" + path,
                                                   "+delete", ")"]
    made = run(arguments + ["null:"])
    if made.returncode != 0:
        sys.exit(f"cannot render {name} with ImageMagick: {made.stderr}")
    return {key: Image.open(path).convert("RGBA") for key, path in paths.items()}


def first_at(image, value):
    """The first pixel, row by row, where a one-channel image holds value."""
    box = image.point(lambda v: 255 if v == value else 0).getbbox()
    y = box[1]
    return next((x, y) for x in range(box[0], box[2]) if image.getpixel((x, y)) == value)


def compare(got, want, levels):
    """Why got does not show as want, or None: alpha must be within levels; so must each colour,
    weighted by how opaque the pixel is (where it hardly shows, it hardly matters); and the mean
    of each colour, weighted the same way, within a third of that."""
    if got.size != want.size:
        return f"is {got.size[0]}x{got.size[1]}, ImageMagick makes {want.size[0]}x{want.size[1]}"
    got, want = got.convert("RGBA"), want.convert("RGBA")
    shows = ImageChops.darker(got.getchannel("A"), want.getchannel("A"))
    weight = ImageStat.Stat(shows).sum[0]
    differences = {"alpha": ImageChops.difference(got.getchannel("A"), want.getchannel("A"))}
    shifts = {}
    for band in "RGB":
        mine, theirs = got.getchannel(band), want.getchannel(band)
        differences[band] = ImageChops.multiply(ImageChops.difference(mine, theirs), shows)
        if weight:
            sums = [ImageStat.Stat(ImageChops.multiply(c, shows)).sum[0] for c in (mine, theirs)]
            shifts[band] = (sums[0] - sums[1]) * 255 / weight
    problems = []
    for what, difference in differences.items():
        most = difference.getextrema()[1]
        if most > levels:
            at = first_at(difference, most)
            problems.append(f"{what} off by {most} at {at} (got rgba{got.getpixel(at)}, want "
                            f"rgba{want.getpixel(at)})")
    if any(abs(shift) > levels / 3 for shift in shifts.values()):
        problems.append("mean colour shifted by " +
                        ", ".join(f"{band} {shift:+.1f}" for band, shift in shifts.items()))
    return "; ".join(problems) or None


BITMAP_HEADER = ("header size", "width", "height", "planes", "bit count", "compression",
                 "image size", "pixels per metre across", "pixels per metre down", "colours used",
                 "important colours")


def check_structure(icon, where):
    """Checks the icon's bytes; gives its entries as [(width, height, "BMP" or "PNG")]."""
    data = open(icon, "rb").read()
    if len(data) < 6:
        fail("structure", where, "shorter than an icon directory")
        return []
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if (reserved, kind) != (0, 1):
        fail("structure", where, f"directory reserved {reserved}, type {kind} (want 0, 1)")
    if count == 0 or 6 + 16 * count > len(data):
        fail("structure", where, f"{count} entries in a file of {len(data)} bytes")
        return []
    entries, spans = [], [(0, 6 + 16 * count)]
    for n in range(count):
        w, h, colours, zero, planes, bits, size, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * n)
        w, h = w or 256, h or 256
        say = lambda words: fail("structure", f"{where} entry {n} ({w}x{h})", words)
        if (colours, zero, planes, bits) != (0, 0, 1, 32):
            say(f"colour count {colours}, reserved {zero}, planes {planes}, bit count {bits} "
                "(want 0, 0, 1, 32)")
        if offset + size > len(data) or size < 40:
            say(f"its {size} bytes at {offset} are not inside the file of {len(data)}")
            continue
        spans.append((offset, offset + size))
        blob = data[offset:offset + size]
        if blob.startswith(b"\x89PNG\r\n\x1a\n") and blob[12:16] == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", blob, 16)
            if (width, height) != (w, h):
                say(f"its PNG is {width}x{height}")
            if (depth, colour) != (8, 6):
                say(f"its PNG has bit depth {depth}, colour type {colour} (want 8-bit RGBA: 8, 6)")
            entries.append((w, h, "PNG"))
        else:
            check_bitmap(blob, w, h, say)
            entries.append((w, h, "BMP"))
    spans.sort()
    if any(start < end for (_, end), (start, _) in zip(spans, spans[1:])):
        fail("structure", where, f"entries overlap each other or the directory: {spans}")
    check_order(entries, where)
    return entries


def check_bitmap(blob, w, h, say):
    """A bitmap entry: its header, then its pixels and its AND mask, both bottom-up; the mask,
    which readers that ignore alpha draw by, marks exactly the pixels under half opaque."""
    values = dict(zip(BITMAP_HEADER, struct.unpack_from("<IiiHHIIiiII", blob)))
    layout = {"header size": 40, "width": w, "height": 2 * h, "planes": 1, "bit count": 32,
              "compression": 0}
    wanted = dict(layout, **{"pixels per metre across": 0, "pixels per metre down": 0,
                             "colours used": 0})
    wrong = [f"{field} {values[field]} (want {want})" for field, want in wanted.items()
             if values[field] != want]
    if wrong:
        say("bitmap header: " + ", ".join(wrong))
    if any(values[field] != want for field, want in layout.items()):
        return
    stride = (w + 31) // 32 * 4
    pixels = 40 + 4 * w * h
    if len(blob) < pixels + stride * h:
        say(f"its {len(blob)} bytes cannot hold the pixels and the mask")
        return
    wrong = []
    for row in range(h):  # bottom-up, like the pixels
        for x in range(w):
            alpha = blob[40 + 4 * (row * w + x) + 3]
            if (blob[pixels + row * stride + x // 8] >> (7 - x % 8) & 1) != (alpha < 128):
                wrong.append((x, h - 1 - row, alpha))
    if wrong:
        x, y, alpha = wrong[0]
        say(f"its AND mask is wrong at {len(wrong)} pixels, first ({x}, {y}) of alpha {alpha} "
            "(want the bit set exactly where alpha < 128)")


def check_order(entries, where):
    """A 256 x 256 entry among several is PNG and first, every other entry a bitmap; the rest
    ascend."""
    several = len(entries) > 1
    kinds = [kind for _, _, kind in entries]
    want = ["PNG" if several and (w, h) == (256, 256) else "BMP" for w, h, _ in entries]
    if kinds != want:
        fail("structure", where, f"entry kinds {kinds}, want {want}")
    sides = [max(w, h) for w, h, _ in entries]
    if several and 256 in sides and sides[0] != 256:
        fail("structure", where, f"entry sizes {sides}: the 256 x 256 one is not first")
    rest = [side for side in sides if not (several and side == 256)]
    if rest != sorted(rest):
        fail("structure", where, f"entry sizes {sides}: the others do not ascend")


def entry_of_size(entries, size):
    return next((n for n, (w, h, _) in enumerate(entries) if (w, h) == size), None)


def read_pillow(icon, entries, work, options):
    found = []
    with Image.open(icon) as im:
        for size in sorted(im.info["sizes"]):
            im.size = size
            im.load()
            found.append((entry_of_size(entries, size), im.convert("RGBA")))
    return found


def read_qt(icon, entries, work, options):
    read = run([options.qt_reader, icon, work])
    if read.returncode:
        raise RuntimeError(read.stderr.strip())
    return [(int(name[5:-4]), Image.open(os.path.join(work, name))) for name in os.listdir(work)]


def read_gdk_pixbuf(icon, entries, work, options):
    """The one entry gdk-pixbuf picks."""
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(icon)
    mode = "RGBA" if pixbuf.get_has_alpha() else "RGB"
    image = Image.frombytes(mode, (pixbuf.get_width(), pixbuf.get_height()), pixbuf.get_pixels(),
                            "raw", mode, pixbuf.get_rowstride())
    return [(entry_of_size(entries, image.size), image)]


def read_icotool(icon, entries, work, options):
    read = run(["icotool", "-x", "-o", work, icon])
    if read.returncode:
        raise RuntimeError(read.stderr.strip())
    return [(int(re.search(r"_(\d+)_\d+x\d+x\d+\.png$", name).group(1)) - 1,
             Image.open(os.path.join(work, name))) for name in os.listdir(work)]


def read_pam(path):
    """An 8-bit RGBA PAM file, or words on why it is not one."""
    header, ended, pixels = open(path, "rb").read().partition(b"ENDHDR\n")
    fields = {}
    for line in header.splitlines():
        key, _, value = line.strip().partition(b" ")
        fields[key] = value.strip()
    want = {b"P7": b"", b"DEPTH": b"4", b"MAXVAL": b"255", b"TUPLTYPE": b"RGB_ALPHA"}
    if not ended or any(fields.get(key) != value for key, value in want.items()):
        return f"{os.path.basename(path)} is no 8-bit RGBA PAM file"
    size = int(fields[b"WIDTH"]), int(fields[b"HEIGHT"])
    if len(pixels) < size[0] * size[1] * 4:
        return f"{os.path.basename(path)} is cut short"
    return Image.frombytes("RGBA", size, pixels)


def read_windows(icon, entries, work, options):
    """Every entry<N>-<way>.pam the Windows reader writes, N being the directory index and way
    how it read the entry."""
    # Relative names mean the same to Windows and to Linux.
    read = run(["wine", options.windows_reader, os.path.relpath(icon, work), "."], cwd=work,
               env=dict(os.environ, WINEDEBUG="-all"))
    if read.returncode:
        raise RuntimeError(f"exit status {read.returncode}: {read.stderr.strip()}")
    found = []
    for name in sorted(os.listdir(work)):
        match = re.fullmatch(r"entry(\d+)-(load|resource)\.pam", name)
        if match:
            found.append((int(match.group(1)), read_pam(os.path.join(work, name)),
                          match.group(2)))
    return found


READERS = {"Pillow": read_pillow, "Qt": read_qt, "gdk-pixbuf": read_gdk_pixbuf,
           "icotool": read_icotool, "Windows": read_windows}


def check_readers(icon, where, entries, expected, references, levels, options):
    """Every reader opens the icon and shows each entry it gives as ImageMagick shows the
    picture at that size; each gives every entry, but gdk-pixbuf, which picks one."""
    side, squared = expected[0]
    for reader, read in READERS.items():
        if reader == "Windows" and not options.windows_reader:
            continue
        work = os.path.splitext(icon)[0] + "-" + reader
        os.makedirs(work)
        try:
            found = read(icon, entries, work, options)
        except Exception as error:  # a reader's refusal is a failure to report
            fail(reader, f"{where} {reader}", f"cannot open it: {error}")
            continue
        for index, image, *way in found:
            if index is None or index >= len(entries):
                fail(reader, f"{where} {reader}", f"gives an entry (index {index}, "
                     f"{getattr(image, 'size', '?')}) the directory does not have")
                continue
            at = f"{where} {reader} entry {index}" + "".join(f" ({w})" for w in way)
            if isinstance(image, str):
                fail(reader, at, image)
                continue
            w, h, _ = entries[index]
            reference = references.get((max(w, h), True) if squared else (side, False))
            problem = compare(image, reference, levels) if reference else None
            if problem:
                fail(reader, f"{at} ({w}x{h})", problem)
        missing = set(range(len(entries))) - {index for index, *_ in found}
        if reader != "gdk-pixbuf" and missing:
            fail(reader, f"{where} {reader}", f"gives nothing for entries {sorted(missing)}")


def check_all(folder, options):
    """Makes the pictures, converts them in every configuration and checks every icon."""
    os.makedirs(os.path.join(folder, "reference"))
    make_pictures(folder)
    references = {name: make_references(folder, name, making) for name, making, _ in PICTURES}
    # Settings and caches of the test's own: the user's are never read or touched.
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_CACHE_HOME=os.path.join(folder, "cache"))
    for config, arguments, expected in CONFIGS:
        out = os.path.join(folder, config.replace(" ", "-"))
        os.makedirs(out)
        sources = [os.path.join(folder, name) for name, _, _ in PICTURES]
        made = run([options.program, "--convert", *arguments, "--output", out, *sources], env=env)
        if made.returncode != 0:
            fail("program", f"[{config}]", f"exit status {made.returncode}: {made.stderr}")
        for name, _, levels in PICTURES:
            where = f"{name} [{config}]"
            icon = os.path.join(out, os.path.splitext(name)[0] + ".ico")
            if not os.path.isfile(icon):
                fail("program", where, "no icon made")
                continue
            entries = check_structure(icon, where)
            sides = sorted(max(w, h) for w, h, _ in entries)
            if entries and sides != [side for side, _ in expected]:
                fail("structure", where, f"entry sizes {sides}, want {[s for s, _ in expected]}")
            if entries:
                check_readers(icon, where, entries, expected, references[name], levels, options)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="the brindlewick executable")
    parser.add_argument("--qt-reader", required=True, help="the read_icon_qt executable")
    parser.add_argument("--windows-reader", help="a Windows program to run under wine")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    options = parser.parse_args()
    if options.windows_reader:  # wine runs in each icon's own folder
        options.windows_reader = os.path.abspath(options.windows_reader)
    missing = [tool for tool in ["convert", "icotool"] + ["wine"] * bool(options.windows_reader)
               if not shutil.which(tool)]
    missing += [profile for profile in (SRGB, A98) if not os.path.isfile(profile)]
    if missing:
        sys.exit(f"needed: {', '.join(missing)} (ImageMagick, icoutils, Ghostscript's profiles)")
    folder = tempfile.mkdtemp(prefix="brindlewick-readers-")
    try:
        check_all(folder, options)
    finally:
        if options.keep:
            print("pictures and icons kept in", folder)
        else:
            shutil.rmtree(folder)
    for _, line in failures:
        print("FAIL", line)
    counts = collections.Counter(kind for kind, _ in failures)
    print(f"{len(failures)} failures" + "".join(f"\n  {n} {kind}" for kind, n in counts.items()))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
