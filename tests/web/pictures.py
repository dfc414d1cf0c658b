"""Pictures of the display for the page's tests: PNG files the native simulator writes (1-bit
grayscale, black ink), and the page's canvas, both as rows of ink (True) and paper (False)."""

import base64
import struct
import zlib


def read_png(path):
    """The ink of a PNG of bit depth 1 (grayscale, what the simulator writes) or 8 (grayscale,
    RGB, with or without alpha, what a browser writes): pixels darker than middle gray."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if channels is None or (depth, channels) not in ((1, 1), (8, 1), (8, 2), (8, 3), (8, 4)) \
            or interlace != 0:
        raise ValueError("%s: not a PNG of the kinds the tests read" % path)
    raw = zlib.decompress(idat)
    stride = (width * depth * channels + 7) // 8
    step = max(1, depth * channels // 8)
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                near = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + near) & 0xFF
        if depth == 1:
            rows.append([(line[x >> 3] & (0x80 >> (x & 7))) == 0 for x in range(width)])
        else:
            grey = min(channels, 3)
            rows.append([sum(line[x * channels:x * channels + grey]) < 128 * grey
                         for x in range(width)])
        previous = line
    return rows


# The page's canvas as rows of its pixels' red, green, blue (the canvas's own pixels, one a
# display pixel, whatever scale it is shown at).
CANVAS_PIXELS = """
const canvas = document.getElementById('display');
const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
let ink = '';
for (let i = 0; i < pixels.length; i += 4) {
  ink += (pixels[i] * 299 + pixels[i + 1] * 587 + pixels[i + 2] * 114) < 128000 ? '1' : '0';
}
return [canvas.width, canvas.height, ink];
"""


# The canvas's pixels as they are, red, green and blue, in base 64 (a string crosses from the
# browser far faster than a list of numbers).
CANVAS_RGB = """
const canvas = document.getElementById('display');
const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
const rgb = new Uint8Array(pixels.length / 4 * 3);
for (let i = 0, o = 0; i < pixels.length; i += 4, o += 3) {
  rgb[o] = pixels[i]; rgb[o + 1] = pixels[i + 1]; rgb[o + 2] = pixels[i + 2];
}
let text = '';
for (let at = 0; at < rgb.length; at += 8192) {
  text += String.fromCharCode.apply(null, rgb.subarray(at, at + 8192));
}
return [canvas.width, canvas.height, btoa(text)];
"""


def canvas_rgb(driver):
    """The canvas's pixels: rows of (red, green, blue)."""
    width, height, text = driver.execute_script(CANVAS_RGB)
    data = base64.b64decode(text)
    return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def canvas_ink(driver):
    """The ink the page's canvas shows: its pixels darker than middle gray."""
    width, height, ink = driver.execute_script(CANVAS_PIXELS)
    return [[ink[y * width + x] == "1" for x in range(width)] for y in range(height)]


def differences(a, b):
    """How many pixels differ; a picture of another size differs everywhere."""
    if len(a) != len(b) or (a and len(a[0]) != len(b[0])):
        return max(len(a) * len(a[0]) if a else 0, len(b) * len(b[0]) if b else 0) or 1
    return sum(x != y for row_a, row_b in zip(a, b) for x, y in zip(row_a, row_b))
