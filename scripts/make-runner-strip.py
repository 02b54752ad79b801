#!/usr/bin/python3
"""Draws the curve runner's sprite strip: 36 frames of 64 x 64 px side by side, one running stride.

The figure is white with a grey far side so that tinting by brightness keeps its depth. Run it
from the repository root; it rewrites resources/embedded/CurveRunnerStrip.png.
"""
import math
from PIL import Image, ImageDraw

FRAMES, SIZE, SS = 36, 64, 4          # SS: drawn larger, then scaled down for smooth edges
OUT = "resources/embedded/CurveRunnerStrip.png"


def limb(draw, start, angle1, length1, angle2, length2, colour, width):
    """Two segments from `start`: thigh and shin (or upper and lower arm); angles from straight down."""
    kx = start[0] + math.sin(angle1) * length1
    ky = start[1] + math.cos(angle1) * length1
    ex = kx + math.sin(angle1 + angle2) * length2
    ey = ky + math.cos(angle1 + angle2) * length2
    draw.line([start, (kx, ky), (ex, ey)], fill=colour, width=width, joint="curve")
    for p in (start, (kx, ky), (ex, ey)):
        r = width / 2
        draw.ellipse([p[0] - r, p[1] - r, p[0] + r, p[1] + r], fill=colour)


def frame(k):
    s = SIZE * SS
    image = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    phase = 2 * math.pi * k / FRAMES
    bounce = abs(math.sin(phase)) * 2.5 * SS
    hip = (s * 0.5, s * 0.58 - bounce)
    shoulder = (s * 0.53, s * 0.33 - bounce)
    width = int(5.5 * SS)
    near, far = (255, 255, 255, 255), (150, 150, 150, 255)

    for side, colour in ((math.pi, far), (0.0, near)):
        swing = math.sin(phase + side)
        knee_bend = 0.2 + 1.1 * max(0.0, -math.cos(phase + side))
        limb(draw, hip, 0.75 * swing, 12 * SS, -knee_bend, 12 * SS, colour, width)
        arm = -0.9 * swing
        limb(draw, shoulder, arm, 9 * SS, 1.2, 8 * SS, colour, int(4.5 * SS))
        if colour == far:
            draw.line([hip, shoulder], fill=near, width=int(7 * SS))

    r = 6.5 * SS
    head = (shoulder[0] + 2 * SS, shoulder[1] - 9 * SS)
    draw.ellipse([head[0] - r, head[1] - r, head[0] + r, head[1] + r], fill=near)
    return image.resize((SIZE, SIZE), Image.LANCZOS)


def main():
    strip = Image.new("RGBA", (SIZE * FRAMES, SIZE), (0, 0, 0, 0))
    for k in range(FRAMES):
        strip.paste(frame(k), (k * SIZE, 0))
    strip.save(OUT, optimize=True)


if __name__ == "__main__":
    main()
