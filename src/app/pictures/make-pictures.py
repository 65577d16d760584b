#!/usr/bin/python3
"""Draws the splash photograph (splash.png, 800 x 641), the window's icon (tmx810.ico: two 24 x 24 images,
256 colours and 32-bit) and the desktop's icon (icon/: SVG and PNGs of 16 to 256 px). Needs Debian's python3-pil; run it from anywhere, it writes beside itself."""
import math
import os
import struct

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/dejavu/"
SCALE = 2  # drawn at twice the size, then reduced: smooth edges


def font(name, size):
    return ImageFont.truetype(FONTS + name, size * SCALE)


def s(*values):
    return [v * SCALE for v in values]


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    draw = ImageDraw.Draw(img)
    for y in range(h):
        t = y / (h - 1)
        draw.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return img


def screw(draw, cx, cy, r):
    draw.ellipse(s(cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2), fill=(40, 44, 48))
    draw.ellipse(s(cx - r, cy - r, cx + r, cy + r), fill=(178, 184, 190))
    draw.ellipse(s(cx - r + 2, cy - r + 2, cx + r - 3, cy + r - 3), fill=(214, 219, 224))
    draw.line(s(cx - r + 2, cy + r - 2, cx + r - 2, cy - r + 2), fill=(70, 75, 82), width=3 * SCALE)


def terminal_block(draw, left, top, pairs, labels, width):
    """A green plug-in terminal block: one wire entry and one screw per terminal."""
    pitch = width / (pairs * 2)
    draw.rounded_rectangle(s(left, top, left + width, top + 74), radius=5 * SCALE, fill=(31, 102, 58))
    draw.rectangle(s(left, top + 50, left + width, top + 74), fill=(24, 84, 47))
    for i in range(pairs * 2):
        cx = left + pitch * (i + 0.5)
        draw.rectangle(s(cx - pitch / 2 + 1.5, top + 4, cx + pitch / 2 - 1.5, top + 46), fill=(37, 119, 68))
        screw(draw, cx, top + 24, 9)
        draw.rounded_rectangle(s(cx - 7, top + 55, cx + 7, top + 69), radius=2 * SCALE, fill=(12, 40, 22))
    small = font("DejaVuSans-Bold.ttf", 11)
    for i, text in enumerate(labels):
        cx = left + pitch * (2 * i + 1)
        draw.text(s(cx, top - 12), text, font=small, fill=(235, 238, 242), anchor="mm")


def splash():
    w, h = 800, 641
    img = vertical_gradient(s(w, h), (205, 214, 226), (244, 246, 249))
    draw = ImageDraw.Draw(img)

    body = (110, 92, 690, 548)
    # Soft shadow on the surface beneath the module.
    shadow = Image.new("L", img.size, 0)
    ImageDraw.Draw(shadow).ellipse(s(140, 520, 660, 590), fill=150)
    shadow = shadow.filter(ImageFilter.GaussianBlur(18 * SCALE))
    img.paste((90, 98, 110), mask=shadow)

    # Enclosure: dark grey plastic with a lighter bevel.
    draw.rounded_rectangle(s(*body), radius=22 * SCALE, fill=(52, 57, 66))
    draw.rounded_rectangle(s(body[0] + 6, body[1] + 6, body[2] - 6, body[3] - 6), radius=18 * SCALE,
                           fill=(66, 72, 82))

    # Eight thermocouple inputs on top, power and RS-485 below.
    channels = [f"CH{n}" for n in range(1, 9)]
    terminal_block(draw, 140, 128, 8, channels, 520)
    terminal_block(draw, 300, 440, 2, ["POWER", "RS-485"], 200)

    # Front label.
    label = (150, 224, 650, 420)
    draw.rounded_rectangle(s(*label), radius=10 * SCALE, fill=(233, 236, 240))
    draw.rectangle(s(label[0], label[1] + 18, label[0] + 12, label[3] - 18), fill=(0, 92, 171))
    draw.text(s(186, 236), "TMX-810", font=font("DejaVuSans-Bold.ttf", 58), fill=(28, 34, 44))
    draw.text(s(190, 318), "8-CHANNEL THERMOCOUPLE TRANSMITTER", font=font("DejaVuSans-Bold.ttf", 15),
              fill=(60, 68, 80))
    draw.text(s(190, 344), "K  J  R  S  T  E  B  N", font=font("DejaVuSansMono-Bold.ttf", 14),
              fill=(0, 92, 171))
    draw.text(s(190, 376), "RS-485  ·  MODBUS RTU", font=font("DejaVuSans.ttf", 14), fill=(90, 98, 110))

    # Status lights with a glow.
    for y, colour, text in ((262, (60, 220, 90), "PWR"), (300, (255, 170, 30), "COM")):
        glow = Image.new("L", img.size, 0)
        ImageDraw.Draw(glow).ellipse(s(586, y - 14, 614, y + 14), fill=120)
        img.paste(colour, mask=glow.filter(ImageFilter.GaussianBlur(6 * SCALE)))
        draw.ellipse(s(593, y - 7, 607, y + 7), fill=colour, outline=(30, 30, 30), width=SCALE)
        draw.text(s(600, y + 18), text, font=font("DejaVuSans-Bold.ttf", 10), fill=(60, 68, 80),
                  anchor="mm")

    # A highlight along the top edge of the enclosure.
    highlight = Image.new("L", img.size, 0)
    ImageDraw.Draw(highlight).rounded_rectangle(s(120, 98, 680, 112), radius=8 * SCALE, fill=60)
    img.paste((255, 255, 255), mask=highlight.filter(ImageFilter.GaussianBlur(3 * SCALE)))

    img.resize((w, h), Image.LANCZOS).save(os.path.join(HERE, "splash.png"), optimize=True)


BLUE, WHITE, RED = (0, 92, 171), (255, 255, 255), (220, 40, 40)

# The icon, the module in small: a blue body, a white thermometer with a red bulb and three marks.
# Shapes on a grid of units, each (kind, geometry, colour, size): "rounded" box and corner radius,
# "ellipse" box, "rect" box, "bar" (x0, x1, y) and thickness: a horizontal stroke. ICON is the drawing;
# ICON_16 is it again on a 16-unit grid, whole pixels at 16 px, where the thermometer's walls would
# otherwise melt into its mercury.
ICON = (24, [
    ("rounded", (1, 1, 23, 23), BLUE, 4),
    ("rounded", (10, 3.5, 14, 16), WHITE, 2),
    ("ellipse", (8, 13.5, 16, 21.5), WHITE, 0),
    ("ellipse", (9.5, 15, 14.5, 20), RED, 0),
    ("rect", (11.2, 9, 12.8, 16), RED, 0),
    ("bar", (15.5, 18.5, 5.5), WHITE, 1),
    ("bar", (15.5, 18.5, 8), WHITE, 1),
    ("bar", (15.5, 18.5, 10.5), WHITE, 1),
])
ICON_16 = (16, [
    ("rounded", (1, 1, 15, 15), BLUE, 3),
    ("rounded", (6, 2, 10, 11), WHITE, 2),
    ("ellipse", (5, 8, 11, 14), WHITE, 0),
    ("ellipse", (6, 9, 10, 13), RED, 0),
    ("rect", (7, 5, 9, 11), RED, 0),
    ("bar", (11, 13, 3.5), WHITE, 1),
    ("bar", (11, 13, 5.5), WHITE, 1),
    ("bar", (11, 13, 7.5), WHITE, 1),
])
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SUPER = 8  # drawn at eight times the size, then reduced


def box_of(kind, geometry, size):
    if kind == "bar":
        x0, x1, y = geometry
        return x0, y - size / 2, x1, y + size / 2
    return geometry


def icon_image(px, sharp=True):
    """The icon at px pixels. Sharp: straight edges fall on whole pixels, and the thermometer, mirrored
    about the middle, stays centred. Not sharp: the shapes as they are, the 24 px image of tmx810.ico."""
    grid, shapes = ICON_16 if sharp and px == 16 else ICON
    k = px / grid
    ks = k * SUPER

    def whole(v):
        return math.floor(v * k + 0.5)

    def pixel_box(kind, geometry, size):  # in supersampled pixels, last row and column included
        if kind == "bar":  # every bar equally thick
            x0, x1, y = geometry
            t = max(1, whole(size))
            top = math.floor(y * k - t / 2 + 0.5)
            box = whole(x0), top, whole(x1), top + t
        else:
            x0, y0, x1, y1 = (whole(v) for v in geometry)
            box = x0, y0, px - x0 if math.isclose(geometry[0] + geometry[2], grid) else x1, y1
        return [box[0] * SUPER, box[1] * SUPER, box[2] * SUPER - 1, box[3] * SUPER - 1]

    img = Image.new("RGBA", (px * SUPER, px * SUPER), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for kind, geometry, colour, size in shapes:
        fill = colour + (255,)
        if kind == "ellipse":
            d.ellipse([v * ks for v in geometry], fill=fill)
        elif not sharp and kind == "bar":
            x0, x1, y = geometry
            d.line([x0 * ks, y * ks, x1 * ks, y * ks], fill=fill, width=int(size * ks))
        else:
            box = pixel_box(kind, geometry, size) if sharp else [v * ks for v in geometry]
            if kind == "rounded":
                d.rounded_rectangle(box, radius=size * ks, fill=fill)
            else:
                d.rectangle(box, fill=fill)
    return img.resize((px, px), Image.BOX if sharp else Image.LANCZOS)


def icon_svg():
    """The icon as SVG, the scalable one of the desktop's theme."""
    grid, shapes = ICON
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 {grid} {grid}">']
    for kind, geometry, colour, size in shapes:
        fill = "#%02x%02x%02x" % colour
        x0, y0, x1, y1 = box_of(kind, geometry, size)
        if kind == "ellipse":
            out.append(f'  <ellipse cx="{(x0 + x1) / 2:g}" cy="{(y0 + y1) / 2:g}" rx="{(x1 - x0) / 2:g}" '
                       f'ry="{(y1 - y0) / 2:g}" fill="{fill}"/>')
        else:
            radius = f' rx="{size:g}"' if kind == "rounded" else ""
            out.append(f'  <rect x="{x0:g}" y="{y0:g}" width="{x1 - x0:g}" height="{y1 - y0:g}"{radius} '
                       f'fill="{fill}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def icons():
    """icon/tmx810.svg and icon/tmx810-<px>.png: the desktop theme's icon."""
    folder = os.path.join(HERE, "icon")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tmx810.svg"), "w") as f:
        f.write(icon_svg())
    for px in ICON_SIZES:
        icon_image(px).save(os.path.join(folder, f"tmx810-{px}.png"), optimize=True)


def dib(pixels_rows, bit_count, palette, mask_rows):
    """A BMP image as an icon holds it: header with doubled height, palette, colours, AND mask."""
    size = 24
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, 0, 0, 0,
                         256 if palette else 0, 0)
    body = b"".join(reversed(pixels_rows)) + b"".join(reversed(mask_rows))
    return header + (palette or b"") + body


def ico(rgba):
    opaque = [[rgba.getpixel((x, y))[3] >= 128 for x in range(24)] for y in range(24)]
    mask_rows = []
    for y in range(24):
        bits = 0
        for x in range(24):
            bits = (bits << 1) | (0 if opaque[y][x] else 1)
        mask_rows.append(bits.to_bytes(3, "big") + b"\0")

    # 256 colours: the opaque pixels quantised; transparent ones black, so that the mask clears them.
    rgb = Image.new("RGB", (24, 24), (0, 0, 0))
    rgb.paste(rgba, mask=rgba.getchannel("A"))
    indexed = rgb.quantize(colors=255, method=Image.MEDIANCUT)
    pal = indexed.getpalette()[: 255 * 3] + [0, 0, 0] * (256 - len(indexed.getpalette()[: 255 * 3]) // 3)
    palette = b"".join(struct.pack("BBBB", pal[3 * i + 2], pal[3 * i + 1], pal[3 * i], 0) for i in range(256))
    black = min(range(256), key=lambda i: sum(pal[3 * i: 3 * i + 3]))
    rows8 = [bytes(indexed.getpixel((x, y)) if opaque[y][x] else black for x in range(24)) for y in range(24)]

    rows32 = []
    for y in range(24):
        row = b""
        for x in range(24):
            r, g, b, a = rgba.getpixel((x, y))
            row += struct.pack("BBBB", b, g, r, a)
        rows32.append(row)

    images = [(8, dib(rows8, 8, palette, mask_rows)), (32, dib(rows32, 32, None, mask_rows))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for bit_count, data in images:
        out += struct.pack("<BBBBHHII", 24, 24, 0, 0, 1, bit_count, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(os.path.join(HERE, "tmx810.ico"), "wb") as f:
        f.write(out)


if __name__ == "__main__":
    splash()
    ico(icon_image(24, sharp=False))
    icons()
