#!/usr/bin/python3
"""Picture files of the host interpreter, judged by ImageMagick: pictures that it made are loaded, drawn on, saved,
and compared with what ImageMagick itself makes of the same steps.

usage: pictures_by_imagemagick.py RUN_HOST
"""
import subprocess
import sys
import tempfile
from pathlib import Path

TILE = 16
COLUMNS, ROWS = 21, 15


def magick(*arguments, folder):
    return subprocess.run(arguments, cwd=folder, capture_output=True, text=True, check=True).stdout


def differing_pixels(first, second, folder):
    result = subprocess.run(["compare", "-metric", "AE", first, second, "null:"], cwd=folder, capture_output=True,
                            text=True)
    return result.stderr.strip()


def run(run_host, folder, program, board="CorvalisRP2350VGA"):
    path = Path(folder) / "program.bas"
    path.write_text(program)
    result = subprocess.run([run_host, "--board", board, "--drive-a", folder, path], capture_output=True, text=True)
    if "done" not in result.stdout:
        raise SystemExit(f"the program failed:\n{result.stdout}{result.stderr}")


def write_tile_map(path, first, second):
    """The checkerboard of the two tiles that the program's map holds, as a PPM for ImageMagick."""
    width, height = COLUMNS * TILE, ROWS * TILE
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels += bytes(first if (x // TILE + y // TILE) % 2 == 0 else second)
    Path(path).write_bytes(b"P6 %d %d 255\n" % (width, height) + pixels)


def fill_and_mirror(run_host, folder):
    run(run_host, folder, """MODE 2 : CLS RGB(BLUE)
CIRCLE 80, 80, 60, 6, 1, RGB(WHITE)
TRIANGLE 80, 40, 120, 110, 40, 110, RGB(RED)
FILL 80, 35, RGB(GREEN)
BLIT READ #1, 10, 10, 140, 140 : BLIT WRITE #1, 170, 10, 1
SAVE IMAGE "fill", 0, 0, 320, 160
PRINT "done"
""")
    colours = magick("convert", "fill.bmp", "-format", "%c", "histogram:info:-", folder=folder)
    named = sorted(line.split("#")[1][:6] for line in colours.splitlines() if "#" in line)
    failures = []
    if named != ["0000FF", "00FF00", "FF0000", "FFFFFF"]:
        failures.append(f"the colours are {named}")
    magick("convert", "fill.bmp", "-crop", "140x140+10+10", "+repage", "-flop", "flopped.png", folder=folder)
    magick("convert", "fill.bmp", "-crop", "140x140+170+10", "+repage", "mirrored.png", folder=folder)
    if (count := differing_pixels("flopped.png", "mirrored.png", folder)) != "0":
        failures.append(f"the mirrored copy differs from convert -flop in {count} pixels")
    return failures


def tiles_and_alpha(run_host, folder):
    magick("convert", "-size", "16x16", "xc:red", "-size", "16x16", "xc:blue", "+append", "sheet.bmp", folder=folder)
    magick("convert", "-size", "16x16", "xc:lime", "-size", "16x16", "xc:yellow", "+append", "sheet2.bmp",
           folder=folder)
    magick("convert", "-size", "16x16", "xc:magenta", "-alpha", "set", "-channel", "A", "-fx", "i<8?19/255:20/255",
           "+channel", "sprite.png", folder=folder)
    cells = ", ".join(str(1 + (column + row) % 2) for row in range(ROWS) for column in range(COLUMNS))
    run(run_host, folder, f"""MODE 2
FLASH LOAD IMAGE 1, "sheet"
TILEMAP CREATE cells, 1, 1, {TILE}, {TILE}, 2, {COLUMNS}, {ROWS}
TILEMAP DRAW 1, N, 5, 0, 0, 0, 320, 240
SPRITE LOADPNG 1, "sprite" : SPRITE WRITE 1, 100, 100
SAVE IMAGE "frame"
FLASH LOAD IMAGE 1, "sheet2" : TILEMAP DRAW 1, N, 5, 0, 0, 0, 320, 240
SAVE IMAGE "frame2"
PRINT "done"
cells:
DATA {cells}
""")
    write_tile_map(Path(folder) / "map.ppm", (255, 0, 0), (0, 0, 255))
    write_tile_map(Path(folder) / "map2.ppm", (0, 255, 0), (255, 255, 0))
    magick("convert", "map.ppm", "-crop", "320x240+5+0", "+repage", "map.png", folder=folder)
    magick("convert", "map2.ppm", "-crop", "320x240+5+0", "+repage", "map2.png", folder=folder)
    # Below the threshold of 20 a pixel is see-through, from it on opaque.
    magick("convert", "sprite.png", "-channel", "A", "-fx", "a>=20/255?1:0", "+channel", "cut.png", folder=folder)
    magick("composite", "-geometry", "+100+100", "cut.png", "map.png", "wanted.png", folder=folder)
    failures = []
    if (count := differing_pixels("frame.bmp", "wanted.png", folder)) != "0":
        failures.append(f"the tile map with its sprite differs from ImageMagick's composite in {count} pixels")
    if (count := differing_pixels("frame2.bmp", "map2.png", folder)) != "0":
        failures.append(f"the map drawn from the new sheet differs in {count} pixels")
    return failures


def misnamed_and_clipped(run_host, folder):
    magick("convert", "-size", "400x300", "xc:navy", "-fill", "orange", "-draw", "rectangle 5,10,12,30",
           "png:photo.jpg", folder=folder)
    run(run_host, folder, """MODE 2
LOAD JPG "PHOTO", 300, 200
SAVE IMAGE "corner", 300, 200, 100, 100
PRINT "done"
""")
    failures = []
    size = magick("identify", "-format", "%w x %h %[channels]", "corner.bmp", folder=folder)
    if size != "20 x 40 srgb":
        failures.append(f"identify calls the corner {size}")
    magick("convert", "png:photo.jpg", "-crop", "20x40+0+0", "+repage", "crop.png", folder=folder)
    if (count := differing_pixels("corner.bmp", "crop.png", folder)) != "0":
        failures.append(f"the corner differs from ImageMagick's crop in {count} pixels")
    return failures


def camera_stills(run_host, folder):
    run(run_host, folder, """CAMERA OPEN OV5640, GP0, GP1, GP2, GP3, GP4, GP5
CAMERA CAPTURE JPEG "pic", 5MP
CAMERA CAPTURE JPEG "low.jpeg", QXGA, LOW
CAMERA CAPTURE JPEG "high", VGA, HIGH
PRINT "done"
""", board="CorvalisRP2350")
    failures = []
    for name, wanted in (("pic.jpg", "2592 x 1944 JPEG 70"), ("low.jpeg", "2048 x 1536 JPEG 40"),
                         ("high.jpg", "640 x 480 JPEG 90")):
        if (told := magick("identify", "-format", "%w x %h %m %Q", name, folder=folder)) != wanted:
            failures.append(f"identify calls {name} {told}")
    # The sky's top row is (90, 150, 235) and the grass (70, 140, 60), give or take what JPEG loses.
    for x, y, colour in ((10, 0, (90, 150, 235)), (10, 1900, (70, 140, 60))):
        told = magick("convert", "pic.jpg", "-format", f"%[fx:int(255*p{{{x},{y}}}.r)] %[fx:int(255*p{{{x},{y}}}.g)] "
                      f"%[fx:int(255*p{{{x},{y}}}.b)]", "info:", folder=folder)
        if any(abs(int(got) - want) > 8 for got, want in zip(told.split(), colour)):
            failures.append(f"pic.jpg has {told} at ({x}, {y}), not {colour}")
    return failures


def main(run_host):
    failures = []
    for scenario in (fill_and_mirror, tiles_and_alpha, misnamed_and_clipped, camera_stills):
        with tempfile.TemporaryDirectory() as folder:
            failures += [f"{scenario.__name__}: {failure}" for failure in scenario(run_host, folder)]
    print("\n".join(failures) or "all pictures as ImageMagick makes them")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
