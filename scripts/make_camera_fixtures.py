#!/usr/bin/env python3
"""Writes the recorded-frame fixtures of the camera reader tests.

tests/fixtures/camera/
  frame_yuyv_16x8.raw    packed YUYV 4:2:2, 16 x 8, 32 bytes a row: the left
                         half white, the right half pure red, the bottom row
                         black (BT.601 limited range)
  frame_mjpeg_32x16.jpg  a 4:2:2 baseline JPEG, 32 x 16, left half red, right
                         half blue, with its Huffman tables removed as webcams
                         send them (decoders use the standard tables)

Needs ImageMagick's convert for the JPEG. Run from anywhere.
"""

import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "fixtures", "camera")


def yuv(r, g, b):
    y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16
    u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128
    v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128
    return y, u, v


def write_yuyv():
    width, height = 16, 8
    data = bytearray()
    for row in range(height):
        for x in range(0, width, 2):
            if row == height - 1:
                colour = (0, 0, 0)
            elif x < width // 2:
                colour = (255, 255, 255)
            else:
                colour = (255, 0, 0)
            y, u, v = yuv(*colour)
            data += bytes([y, u, y, v])
    with open(os.path.join(OUT, "frame_yuyv_16x8.raw"), "wb") as f:
        f.write(data)


def strip_huffman_tables(jpeg):
    """Drops every DHT segment (FF C4) before the scan, as Motion-JPEG does."""
    out = bytearray(jpeg[:2])
    at = 2
    while at < len(jpeg):
        marker = jpeg[at + 1]
        if marker == 0xDA:  # start of scan: the rest is entropy-coded data
            out += jpeg[at:]
            break
        length = (jpeg[at + 2] << 8) | jpeg[at + 3]
        if marker != 0xC4:
            out += jpeg[at:at + 2 + length]
        at += 2 + length
    return bytes(out)


def write_mjpeg():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "frame.jpg")
        subprocess.run(["convert", "-size", "16x16", "xc:red", "-size", "16x16", "xc:blue", "+append",
                        "-strip", "-sampling-factor", "2x1", "-quality", "90", "-define",
                        "jpeg:optimize-coding=false", path], check=True)
        with open(path, "rb") as f:
            jpeg = f.read()
    with open(os.path.join(OUT, "frame_mjpeg_32x16.jpg"), "wb") as f:
        f.write(strip_huffman_tables(jpeg))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_yuyv()
    write_mjpeg()
