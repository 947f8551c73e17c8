#!/usr/bin/python3
"""Picture files on the core, judged by ImageMagick and pngcheck: pictures that ImageMagick made in every form the
readers take are drawn on an ILI9488 and saved back; saved screens are compared with the picture that was drawn; and
thousands of truncated and bit-flipped files must each end in a picture or a BASIC error, leaving every file number
free and the heap as it was.

usage: pictures_by_imagemagick.py RUN_CORE
"""
import random
import re
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

ILI9488 = ["--setup", "OPTION SYSTEM SPI GP18, GP19, GP16",
           "--setup", "OPTION LCDPANEL ILI9488, LANDSCAPE, GP15, GP14, GP13"]
MEMORY_DISPLAY = ["--setup", "OPTION LCDPANEL VIRTUAL_C"]
WIDTH, HEIGHT = 37, 23  # odd on purpose: rows are padded, and JPEG blocks are cut

# The panel keeps six bits a channel, which the references keep too; JPEG readers and 16-bit BMP scaling round
# their own ways.
PANEL_FUZZ = "2%"
JPEG_FUZZ = "4%"
SIX_BITS = ["-evaluate", "And", "64764"]  # 0xFC in both bytes of ImageMagick's 16-bit channels


def magick(*arguments, folder):
    return subprocess.run(arguments, cwd=folder, capture_output=True, text=True, check=True).stdout


def differing_pixels(first, second, fuzz, folder):
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", fuzz, first, second, "null:"], cwd=folder,
                            capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


def run(run_core, folder, program, display=ILI9488):
    path = Path(folder) / "program.bas"
    path.write_text(program)
    result = subprocess.run([run_core, "--drive-a", folder, *display, path], capture_output=True, text=True,
                            timeout=600)
    return result.stdout + result.stderr


def make_inputs(folder):
    """Name, ImageMagick arguments and the fuzz of the comparison."""
    source = ["-size", f"{WIDTH}x{HEIGHT}", "plasma:fractal", "-blur", "0x1"]
    few = source + ["-colors", "12"]
    inputs = [
        ("palette1.bmp", ["-size", f"{WIDTH}x{HEIGHT}", "pattern:checkerboard", "-type", "bilevel", "BMP3:"]),
        ("palette4.bmp", few + ["-type", "palette", "BMP3:"]),
        ("palette8.bmp", source + ["-colors", "200", "-type", "palette", "BMP3:"]),
        ("rle4.bmp", few + ["-type", "palette", "-compress", "RLE", "BMP3:"]),
        ("rle8.bmp", source + ["-colors", "200", "-type", "palette", "-compress", "RLE", "BMP3:"]),
        ("rgb565.bmp", source + ["-define", "bmp:subtype=RGB565", "BMP:"]),
        ("rgb555.bmp", source + ["-define", "bmp:subtype=RGB555", "BMP:"]),
        ("rgb24.bmp", source + ["BMP3:"]),
        ("indexed.png", source + ["-colors", "40", "PNG8:"]),
        ("grey.png", source + ["-colorspace", "gray", "-depth", "8", "PNG:"]),
        ("two.png", ["-size", f"{WIDTH}x{HEIGHT}", "pattern:gray50", "-depth", "1", "PNG8:"]),
        ("grey.jpg", source + ["-colorspace", "gray", "-quality", "90", "JPEG:"]),
        ("444.jpg", source + ["-sampling-factor", "4:4:4", "-quality", "90", "JPEG:"]),
        ("422.jpg", source + ["-sampling-factor", "4:2:2", "-quality", "90", "JPEG:"]),
        ("420.jpg", source + ["-sampling-factor", "4:2:0", "-quality", "90", "JPEG:"]),
    ]
    for name, arguments in inputs:
        magick("convert", *arguments[:-1], arguments[-1] + name, folder=folder)
    # Every PNG filter, row by row, in RGB and RGBA: ImageMagick chooses its filters itself.
    magick("convert", *source, "-depth", "8", "filtered.ppm", folder=folder)
    pixels = read_ppm(Path(folder) / "filtered.ppm")
    for channels in (3, 4):
        for method in range(6):
            name = f"filter{method}_{channels}.png"
            rows = [b"".join(bytes(pixel) + b"\xff" * (channels - 3) for pixel in row) for row in pixels]
            write_png(Path(folder) / name, WIDTH, rows, channels, [method] if method < 5 else [0, 1, 2, 3, 4])
            inputs.append((name, []))
    write_top_down(Path(folder) / "rgb24.bmp", Path(folder) / "topdown.bmp")
    inputs.append(("topdown.bmp", []))
    return [name for name, _ in inputs]


def write_top_down(bottom_up, top_down):
    """The same 24-bit picture with a negative height and its rows in screen order."""
    data = bottom_up.read_bytes()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (3 * width + 3) // 4 * 4
    rows = [data[offset + i * stride:offset + (i + 1) * stride] for i in range(height)]
    header = bytearray(data[:offset])
    struct.pack_into("<i", header, 22, -height)
    top_down.write_bytes(bytes(header) + b"".join(reversed(rows)))


# Forms that the readers refuse, with what they say.
SMALL = ["-size", "20x10", "plasma:fractal"]
REFUSED = [
    ("deep.png", SMALL + ["-depth", "16", "PNG48:"], "Invalid format, must be 8-bit RGB, RGBA, grey or indexed PNG"),
    ("bilevel.png", SMALL + ["-colorspace", "gray", "-depth", "1", "-define", "png:color-type=0", "PNG:"],
     "Invalid format, must be 8-bit RGB, RGBA, grey or indexed PNG"),
    ("interlaced.png", SMALL + ["-interlace", "PNG", "PNG24:"], "Interlaced PNG not supported"),
    ("progressive.jpg", SMALL + ["-interlace", "JPEG", "JPEG:"], "Progressive JPEG files are not supported"),
    ("argb.bmp", SMALL + ["-alpha", "set", "-define", "bmp:subtype=ARGB8888", "BMP:"],
     "BI_BITFIELDS only supported with 16-bit color"),
]


def paeth(a, b, c):
    p = a + b - c
    if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c):
        return a
    return b if abs(p - b) <= abs(p - c) else c


def write_png(path, width, rows, channels, filters):
    """An 8-bit RGB or RGBA PNG whose rows take the given filters in turn."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    stream, above = bytearray(), bytes(len(rows[0]))
    for number, row in enumerate(rows):
        method = filters[number % len(filters)]
        stream.append(method)
        for i, x in enumerate(row):
            a = row[i - channels] if i >= channels else 0
            b = above[i]
            c = above[i - channels] if i >= channels else 0
            predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[method]
            stream.append((x - predictor) % 256)
        above = row
    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2 if channels == 3 else 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(stream)))
                     + chunk(b"IEND", b""))


def write_red_row(path, width):
    write_png(path, width, [b"\xff\0\0" * width], 3, [0])


def refused_forms(run_core, folder):
    lines = []
    for name, arguments, _ in REFUSED:
        magick("convert", *arguments[:-1], arguments[-1] + name, folder=folder)
        verb = {"bmp": "BMP", "png": "PNG", "jpg": "JPG"}[name[-3:]]
        lines.append(f'ON ERROR SKIP : LOAD {verb} "{name}" : PRINT KX.ERRMSG$')
    # The widest picture that the PNG reader takes, and one pixel more, which ImageMagick will not write.
    for name, width in (("widest.png", 16384), ("wide.png", 16385)):
        write_red_row(Path(folder) / name, width)
    lines.append('ON ERROR SKIP : LOAD PNG "wide" : PRINT KX.ERRMSG$')
    lines.append('CLS : LOAD PNG "widest", -16000, 0 : PRINT HEX$(PIXEL(383, 0)); PIXEL(384, 0)')
    lines.append('OPEN "last" FOR OUTPUT AS #1 : OPEN "first" FOR OUTPUT AS #10 : PRINT "done"')
    output = run(run_core, folder, "\n".join(lines) + "\n")
    failures = [f"{name} is not refused with {message!r}" for name, _, message in REFUSED if message not in output]
    if "Invalid or damaged PNG file\nFC0000 0\ndone" not in output:
        failures.append(f"the widest PNG, or a file left open: {output}")
    return failures


def rgba_over_a_background(run_core, folder):
    """Pixels with alpha at or below the threshold keep what was drawn, or take colour 0 of the map."""
    magick("convert", "-size", "20x10", "xc:red", "-alpha", "set", "-channel", "A", "-fx", "i < 10 ? 0.05 : 1",
           "+channel", "PNG32:rgba.png",
           folder=folder)
    output = run(run_core, folder, """CLS RGB(BLUE)
LOAD PNG "rgba", 0, 0, -1 : LOAD PNG "rgba", 0, 20 : LOAD PNG "rgba.png", -10, 40, -1
PRINT HEX$(PIXEL(0, 0)); " "; HEX$(PIXEL(15, 0)); " "; HEX$(PIXEL(0, 20)); " "; HEX$(PIXEL(15, 20)); " ";
PRINT HEX$(PIXEL(0, 40)); " "; HEX$(PIXEL(10, 40))
ON ERROR SKIP : LOAD PNG "rgba", 0, 0, , , 20 : PRINT KX.ERRMSG$
""")
    expected = "FC FC0000 0 FC0000 FC0000 FC\nCoordinates"
    return [] if expected in output else [f"RGBA over a background: {output}"]


def is_exact(name):
    return not name.endswith(".jpg") and not name.startswith("rgb5")


def reference(name, folder):
    """What the screen must show of a picture, as a PNG."""
    arguments = [name] + (SIX_BITS if is_exact(name) else [])
    if name.endswith(".jpg"):
        arguments = ["-define", "jpeg:fancy-upsampling=off", name]
    magick("convert", *arguments, "-colorspace", "sRGB", "-type", "TrueColor", f"PNG24:ref_{name}.png",
           folder=folder)
    return f"ref_{name}.png"


def loading_all_forms(run_core, folder):
    names = make_inputs(folder)
    lines = []
    for index, name in enumerate(names):
        verb = {"bmp": "BMP", "png": "PNG", "jpg": "JPG"}[name[-3:]]
        lines.append(f'CLS : LOAD {verb} "{name}", 3, 5 : SAVE IMAGE "shot{index}", 3, 5, {WIDTH}, {HEIGHT}')
    output = run(run_core, folder, "\n".join(lines) + '\nPRINT "done"\n')
    if "done" not in output:
        return [f"loading failed:\n{output}"]
    failures = []
    for index, name in enumerate(names):
        fuzz = "0" if is_exact(name) else JPEG_FUZZ if name.endswith(".jpg") else PANEL_FUZZ
        differing = differing_pixels(f"shot{index}.bmp", reference(name, folder), fuzz, folder)
        if differing:
            failures.append(f"{name}: {differing} pixels differ")
    return failures


def cropping_and_scaling(run_core, folder):
    """Pictures drawn from a corner of themselves and halved, and the arguments that the readers refuse."""
    source = ["-size", f"{WIDTH}x{HEIGHT}", "plasma:fractal", "-blur", "0x1"]
    magick("convert", *source, "BMP3:picture.bmp", folder=folder)
    magick("convert", *source, "-sampling-factor", "4:4:4", "-quality", "95", "picture.jpg", folder=folder)
    output = run(run_core, folder, f"""CLS : LOAD BMP "picture", 0, 0, , 5, 4 : SAVE IMAGE "crop", 0, 0, {WIDTH - 5}, {HEIGHT - 4}
CLS : LOAD JPG "picture", 0, 0, , 3, 2, 2 : SAVE IMAGE "half", 0, 0, {(WIDTH - 3) // 2}, {(HEIGHT - 2) // 2}
ON ERROR SKIP : LOAD JPG "picture", 0, 0, , , , 3 : PRINT KX.ERRMSG$
ON ERROR SKIP : LOAD BMP "picture", 0, 0, 3 : PRINT KX.ERRMSG$
ON ERROR SKIP : LOAD JPG "picture", 0, 0, , {WIDTH} : PRINT KX.ERRMSG$
PRINT "done"
""")
    failures = []
    expected_messages = ["Scale must be 1, 2, 4 or 8", "RGB565 dithering not yet supported",
                         f"{WIDTH} is invalid (valid is 0 to {WIDTH - 1})", "done"]
    if output.split("\n")[:4] != expected_messages:
        return [f"cropping and scaling: {output}"]
    magick("convert", "picture.bmp", "-crop", f"{WIDTH - 5}x{HEIGHT - 4}+5+4", "+repage", "crop_ref.png",
           folder=folder)
    magick("convert", "-define", "jpeg:fancy-upsampling=off", "picture.jpg", "-crop",
           f"{(WIDTH - 3) // 2 * 2}x{(HEIGHT - 2) // 2 * 2}+3+2", "+repage", "-filter", "box", "-resize", "50%",
           "half_ref.png", folder=folder)
    for shot, wanted, fuzz in (("crop.bmp", "crop_ref.png", PANEL_FUZZ), ("half.bmp", "half_ref.png", JPEG_FUZZ)):
        differing = differing_pixels(shot, wanted, fuzz, folder)
        if differing:
            failures.append(f"{shot}: {differing} pixels differ")
    return failures


def truncated(value, divisor):
    return int(value / divisor)


def floyd_steinberg_rgb121(rows):
    """Error diffusion to the RGB121 levels, row by row from the top, as the BMP reader does it."""
    width = len(rows[0])
    below = [[0, 0, 0] for _ in range(width)]
    result = []
    for row in rows:
        current, below = below, [[0, 0, 0] for _ in range(width)]
        out = []
        for x, pixel in enumerate(row):
            sums = [pixel[c] + current[x][c] for c in range(3)]
            clamped = [min(max(value, 0), 255) for value in sums]
            expanded = [255 if sums[0] > 127 else 0, (clamped[1] * 3 + 127) // 255 * 85, 255 if sums[2] > 127 else 0]
            out.append(expanded)
            for c in range(3):
                error = clamped[c] - expanded[c]
                if x + 1 < width:
                    current[x + 1][c] += truncated(7 * error, 16)
                    below[x + 1][c] += truncated(error, 16)
                if x > 0:
                    below[x - 1][c] += truncated(3 * error, 16)
                below[x][c] += truncated(5 * error, 16)
        result.append(out)
    return result


def read_ppm(path):
    data = Path(path).read_bytes()
    # Exactly one white-space byte ends the header: the pixels may begin with another (a split would eat it).
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+\d+\s", data)
    width, height = int(header[1]), int(header[2])
    pixels = data[header.end():]
    return [[tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3]) for x in range(width)] for y in range(height)]


def dithering_by_rule(run_core, folder):
    magick("convert", "-size", f"{WIDTH}x{HEIGHT}", "plasma:fractal", "-blur", "0x1", "BMP3:picture.bmp",
           folder=folder)
    output = run(run_core, folder, f"""LOAD BMP "picture", 0, 0, 0 : SAVE IMAGE "dithered", 0, 0, {WIDTH}, {HEIGHT}
PRINT "done"
""")
    if "done" not in output:
        return [f"dithering: {output}"]
    magick("convert", "picture.bmp", "-depth", "8", "picture.ppm", folder=folder)
    magick("convert", "dithered.bmp", "-depth", "8", "dithered.ppm", folder=folder)
    wanted = floyd_steinberg_rgb121(read_ppm(Path(folder) / "picture.ppm"))
    shown = read_ppm(Path(folder) / "dithered.ppm")
    differing = sum(tuple(c & 0xFC for c in wanted[y][x]) != shown[y][x]
                    for y in range(HEIGHT) for x in range(WIDTH))
    return [f"dithering: {differing} pixels differ from the rule"] if differing else []


TILE = 8
SHEET_COLOURS = ["red", "lime", "blue", "yellow", "cyan", "magenta", "white", "#FF8000"]  # all kept by RGB121


def tile_map_from_a_flash_picture(run_core, folder):
    """A sheet stored with FLASH LOAD IMAGE and a ".map" file, drawn at a view offset that is no multiple of the tile
    size, against the same tiles laid out by ImageMagick. Tile 9 lies beyond the sheet and 0 is empty."""
    drawing = []
    for number, colour in enumerate(SHEET_COLOURS):
        left, top = number % 4 * TILE, number // 4 * TILE
        drawing += ["-fill", colour, "-draw", f"rectangle {left},{top} {left + TILE - 1},{top + TILE - 1}",
                    "-fill", "black", "-draw", f"point {left + number % TILE},{top + 1}"]
    magick("convert", "-size", f"{4 * TILE}x{2 * TILE}", "xc:black", *drawing, "BMP3:sheet.bmp", folder=folder)
    generator = random.Random(8)
    columns, rows = 12, 8
    cells = [[generator.randrange(10) for _ in range(columns)] for _ in range(rows)]
    (Path(folder) / "world.map").write_text(f"{columns} {rows}\n" + "".join(
        " ".join(map(str, row)) + "\n" for row in cells))
    view_x, view_y, window_w, window_h = 5, 3, 80, 48
    output = run(run_core, folder, f"""FLASH LOAD IMAGE 2, "sheet", O
FRAMEBUFFER CREATE : FRAMEBUFFER WRITE F : CLS
TILEMAP LOAD "world", 1, 2, {TILE}, {TILE}, 4
TILEMAP DRAW 1, F, {view_x}, {view_y}, 0, 0, {window_w}, {window_h}
FRAMEBUFFER COPY F, N : FRAMEBUFFER WRITE N
SAVE IMAGE "drawn", 0, 0, 100, 60
PRINT "done"
""")
    if "done" not in output:
        return [f"tile map: {output}"]
    layout = ["-size", "100x60", "xc:black"]
    for row in range(view_y // TILE, (view_y + window_h - 1) // TILE + 1):
        for column in range(view_x // TILE, (view_x + window_w - 1) // TILE + 1):
            tile = cells[row][column] if row < rows and column < columns else 0
            if 1 <= tile <= len(SHEET_COLOURS):
                x = column * TILE - view_x
                y = row * TILE - view_y
                crop = f"{TILE}x{TILE}+{(tile - 1) % 4 * TILE}+{(tile - 1) // 4 * TILE}"
                layout += ["(", "sheet.bmp", "-crop", crop, "+repage", ")", "-geometry", f"{x:+d}{y:+d}", "-composite"]
    magick("convert", *layout, "composed.png", folder=folder)
    differing = differing_pixels("drawn.bmp", "composed.png", PANEL_FUZZ, folder)
    return [f"tile map: {differing} pixels differ"] if differing else []


def png_chunks(data):
    chunks, at = [], 8
    while at < len(data):
        length, = struct.unpack_from(">I", data, at)
        chunks.append((data[at + 4:at + 8], data[at + 8:at + 8 + length]))
        at += 12 + length
    return chunks


def png_writer_choices(run_core, folder):
    """The PNG writer's filters on a uniform screen (Sub for the first row, Up for the rest), its 4096-byte chunks,
    and a picture of a single pixel."""
    output = run(run_core, folder, """CLS RGB(200, 100, 40) : SAVE PNG "uniform"
FOR y = 0 TO 319 STEP 2 : FOR x = 0 TO 479 STEP 7 : PIXEL x, y, (x * y * 7919) AND &HFFFFFF : NEXT : NEXT : SAVE PNG "busy"
PIXEL 0, 0, RGB(12, 36, 56) : SAVE PNG "single", 0, 0, 1, 1
PRINT "done"
""")
    if "done" not in output:
        return [f"PNG writer: {output}"]
    failures = []
    for name in ("uniform", "busy", "single"):
        data = (Path(folder) / f"{name}.png").read_bytes()
        chunks = png_chunks(data)
        kinds = [kind for kind, _ in chunks]
        if kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or set(kinds[1:-1]) != {b"IDAT"}:
            failures.append(f"{name}.png has the chunks {kinds}")
            continue
        sizes = [len(body) for kind, body in chunks if kind == b"IDAT"]
        if any(size != 4096 for size in sizes[:-1]) or not 0 < sizes[-1] <= 4096:
            failures.append(f"{name}.png has IDAT chunks of {sizes} bytes")
        if name == "uniform":
            stream = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
            filters = {stream[row * (480 * 3 + 1)] for row in range(1, 320)}
            if stream[0] != 1 or filters != {2}:
                failures.append(f"a uniform screen is filtered with {stream[0]} then {filters}")
            if len(data) > 20000:  # of 461120 bytes, nearly all in length/distance pairs
                failures.append(f"a uniform screen takes {len(data)} bytes")
    single = magick("convert", "single.png", "-format", "%w %h %[hex:p{0,0}]", "info:", folder=folder)
    if single != "1 1 0C2438":
        failures.append(f"the single pixel reads back as {single}")
    return failures


def run_length_stretches(run_core, folder):
    """Three different pixels before a run go out in absolute mode, padded to a whole word."""
    output = run(run_core, folder, """CLS : FOR x = 0 TO 16 : PIXEL x, 0, RGB((x + 1) * 12, 0, 0) : NEXT
PIXEL 0, 1, &H180000 : PIXEL 1, 1, &H240000 : PIXEL 2, 1, &H300000
SAVE IMAGE "stretch", 0, 0, 20, 2 : PRINT "done"
""")
    if "done" not in output:
        return [f"run lengths: {output}"]
    saved = (Path(folder) / "stretch.bmp").read_bytes()
    offset, = struct.unpack_from("<I", saved, 10)
    wanted = bytes((0, 3, 1, 2, 3, 0, 17, 17, 0, 0))
    found = saved[offset:offset + len(wanted)]
    return [] if found == wanted else [f"the bottom row is coded as {found.hex()}, not {wanted.hex()}"]


def boxes_program(colours):
    """A 480 x 320 screen of one box a colour, in colours that the panel keeps exactly."""
    lines = ["CLS"]
    for i, colour in enumerate(colours):
        lines.append(f"BOX {i % 30 * 16}, {i // 30 * 16}, 16, 16, 1, &H{colour:06X}, &H{colour:06X}")
    return lines


def expected_screen(colours, path):
    pixels = bytearray()
    for y in range(320):
        for x in range(480):
            i = y // 16 * 30 + x // 16
            colour = colours[i] if i < len(colours) else 0
            pixels += bytes((colour >> 16, colour >> 8 & 0xFF, colour & 0xFF))
    Path(path).write_bytes(b"P6 480 320 255\n" + pixels)


def saving_screens(run_core, folder):
    failures = []
    for count, bits, compression in ((2, 4, 2), (17, 8, 1), (300, 24, 0)):
        # Distinct colours with the low two bits of each channel clear.
        colours = [(i % 8 * 32) << 16 | (i // 8 % 8 * 32) << 8 | i // 64 * 32 for i in range(count)]
        program = boxes_program(colours) + [f'SAVE IMAGE "c{count}"', f'SAVE PNG "c{count}"', 'PRINT "done"']
        output = run(run_core, folder, "\n".join(program) + "\n")
        if "done" not in output:
            failures.append(f"{count} colours: {output}")
            continue
        expected_screen(colours, Path(folder) / f"expected{count}.ppm")
        saved = (Path(folder) / f"c{count}.bmp").read_bytes()
        found = struct.unpack_from("<HI", saved, 28)
        if found != (bits, compression):
            failures.append(f"{count} colours: {found[0]} bits, compression {found[1]}")
        # The bottom row, black from end to end, comes first: two runs of palette entry 0 and the end of the line.
        offset, = struct.unpack_from("<I", saved, 10)
        if bits == 8 and saved[offset:offset + 6] != bytes((255, 0, 225, 0, 0, 0)):
            failures.append(f"{count} colours: the bottom row is coded as {saved[offset:offset + 6].hex()}")
        for extension in ("bmp", "png"):
            differing = differing_pixels(f"c{count}.{extension}", f"expected{count}.ppm", "0", folder)
            if differing:
                failures.append(f"{count} colours, {extension}: {differing} pixels differ")
        check = subprocess.run(["pngcheck", f"c{count}.png"], cwd=folder, capture_output=True, text=True)
        if check.returncode != 0:
            failures.append(f"pngcheck: {check.stdout}")
    return failures


def bmp(width, height, bits, compression=0, colours=0, masks=None, pixels=b"\0" * 64, palette=None):
    """A BMP with a 40-byte header that says what it is told to, true or not."""
    extra = struct.pack("<III", *masks) if masks else b""
    if palette is None:
        palette = b"\0\0\xff\0" * min(colours, 4)
    offset = 54 + len(extra) + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 0, 0, colours, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + extra + palette + pixels


def hostile_bmp_headers():
    """Headers that claim more than the file holds, or sizes whose products overflow."""
    delta_past_the_end = bytes([0, 2, 5, 100, 1, 3, 0, 1])
    return [
        bmp(0x40000001, 1, 24), bmp(-3000, 10, 24), bmp(4000, 10, 24), bmp(10, 3000, 24), bmp(10, -2161, 24),
        bmp(10, 10, 8, colours=0x40000001), bmp(10, 10, 4, colours=300), bmp(10, 10, 8, 1, 1, pixels=b"\xff\x01" * 9),
        bmp(10, 10, 16, 3, masks=(0xFFFFFFFF, 0, 0)), bmp(10, 10, 32, 3, masks=(0xFFFF0000, 0xFFFF, 0)),
        bmp(10, 10, 8, 1, 1, pixels=delta_past_the_end), bmp(10, 10, 4, 2, 1, pixels=delta_past_the_end),
        bmp(10, 10, 7, 0), bmp(10, 10, 24, 9), bmp(10, 10, 32, 0),
    ]


def bmp_headers_that_lie(run_core, folder):
    """Sizes beyond 3840 x 2160 are refused by the reader itself, whichever statement calls it; colour counts and
    masks wider than the pixels are cut to them; lines that a delta skips show palette entry 0."""
    red_green = b"\0\0\xff\0" + b"\0\xff\0\0"
    deltas = bytes([4, 1, 0, 0,  # bottom line green, end of line
                    0, 2, 1, 2,  # delta: one column right, two lines up
                    2, 1, 0, 1])  # two green pixels, end of bitmap
    files = {
        "huge.bmp": bmp(4000, 10, 24), "negative.bmp": bmp(-5, 10, 24),
        "colours.bmp": bmp(2, 1, 8, colours=0x40000001, palette=red_green + b"\0" * 1016, pixels=b"\1\0\0\0"),
        "masks.bmp": bmp(1, 1, 16, 3, masks=(0xFFFFF800, 0x7E0, 0x1F), pixels=b"\0\xf8\0\0"),
        "deltas.bmp": bmp(4, 4, 8, 1, 2, palette=red_green, pixels=deltas),
    }
    for name, data in files.items():
        (Path(folder) / name).write_bytes(data)
    output = run(run_core, folder, """ON ERROR SKIP : LOAD BMP "huge" : PRINT KX.ERRMSG$
ON ERROR SKIP : BLIT LOADBMP 1, "huge" : PRINT KX.ERRMSG$
ON ERROR SKIP : LOAD BMP "negative" : PRINT KX.ERRMSG$
ON ERROR SKIP : BLIT LOADBMP 1, "negative" : PRINT KX.ERRMSG$
CLS : LOAD BMP "colours" : PRINT HEX$(PIXEL(0, 0)); " "; HEX$(PIXEL(1, 0))
CLS : LOAD BMP "masks" : PRINT HEX$(PIXEL(0, 0))
CLS RGB(BLUE) : LOAD BMP "deltas"
FOR y = 0 TO 3 : FOR x = 0 TO 3 : PRINT MID$("RG", 1 + (PIXEL(x, y) = &HFC00), 1); : NEXT : PRINT " "; : NEXT
PRINT
""")
    expected = """BMP: Image dimensions invalid or exceed 3840x2160
BMP: Image dimensions invalid or exceed 3840x2160
BMP: Image dimensions invalid or exceed 3840x2160
Invalid BMP file
FC00 FC0000
FC0000
RGGR RRRR RRRR GGGG
"""
    output = "\n".join(line.rstrip() for line in output.splitlines()) + "\n"
    return [] if expected in output else [f"BMP headers that lie:\n{output}"]


def mutations(data, count, generator):
    for _ in range(count):
        if generator.random() < 0.4:
            yield data[:generator.randrange(len(data))]
        else:
            flipped = bytearray(data)
            for _ in range(generator.randrange(1, 6)):
                position = generator.randrange(len(flipped))
                flipped[position] ^= 1 << generator.randrange(8)
            yield bytes(flipped)


def hostile_files(run_core, folder, per_seed):
    generator = random.Random(25)
    folder = Path(folder)
    magick("convert", "-size", "40x30", "plasma:fractal", "-colors", "9", "-compress", "RLE", "BMP3:seed.bmp",
           folder=folder)
    magick("convert", "-size", "40x30", "plasma:fractal", "-alpha", "set", "PNG32:seed.png", folder=folder)
    magick("convert", "-size", "40x30", "plasma:fractal", "-quality", "80", "seed.jpg", folder=folder)
    magick("convert", "-size", "40x30", "plasma:fractal", "-interlace", "JPEG", "seedp.jpg", folder=folder)
    (folder / "seed.spr").write_bytes(b"' balls\r\n4,2\r\n1234\r\n4321\r\n 12 \r\n1  1\r\n" * 1 + b"56\r\n" * 4)
    (folder / "seed.map").write_bytes(b"4 3 # size\n1 2 3 4\n5 6 7 8\n9 1 2 3\n")
    statements = {
        "bmp": 'LOAD IMAGE "{}", 0, 0', "png": 'LOAD PNG "{}", -5, 3', "jpg": 'LOAD JPG "{}", 0, 0, , , , 2',
        "spr": 'SPRITE LOAD "{}", 1', "map": 'TILEMAP LOAD "{}", 1, 1, 8, 8, 5',
    }
    cases = []
    for seed in ("seed.bmp", "seed.png", "seed.jpg", "seedp.jpg", "seed.spr", "seed.map"):
        for data in mutations((folder / seed).read_bytes(), per_seed, generator):
            cases.append((seed[-3:], data))
    cases += [("bmp", data) for data in hostile_bmp_headers()]
    lines = ['FLASH LOAD IMAGE 1, "seed.bmp", O', "heap = KX.INFO(HEAP)"]
    for index, (kind, data) in enumerate(cases):
        name = f"h{index}.{kind}"
        (folder / name).write_bytes(data)
        lines.append("ON ERROR SKIP : " + statements[kind].format(name))
        lines.append("refused = refused + (KX.ERRNO <> 0) : SPRITE CLOSE ALL : TILEMAP CLOSE")
    lines += ["ON ERROR ABORT",
              "FOR n = 1 TO 10 : OPEN \"free\" + STR$(n) FOR OUTPUT AS #n : NEXT : CLOSE #1,#2,#3,#4,#5,#6,#7,#8,#9,#10",
              'PRINT "done"; KX.INFO(HEAP) - heap; refused']
    output = run(run_core, folder, "\n".join(lines) + "\n", display=MEMORY_DISPLAY)
    figures = output.split("done")[-1].split()
    if len(figures) != 2 or figures[0] != "0":
        return [f"{len(cases)} hostile files: {output[-2000:]}"]
    # Most damaged files are refused; a run that refuses almost none has not read them.
    if int(figures[1]) < len(cases) // 3:
        return [f"only {figures[1]} of {len(cases)} hostile files were refused"]
    return []


def main(run_core, per_seed=400):
    failures = []
    for check in (loading_all_forms, refused_forms, rgba_over_a_background, cropping_and_scaling,
                  dithering_by_rule, bmp_headers_that_lie, tile_map_from_a_flash_picture, saving_screens,
                  run_length_stretches, png_writer_choices):
        with tempfile.TemporaryDirectory() as folder:
            failures += check(run_core, folder)
    with tempfile.TemporaryDirectory() as folder:
        failures += hostile_files(run_core, folder, per_seed)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], *map(int, sys.argv[2:])))
