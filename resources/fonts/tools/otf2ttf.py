"""Converts an OpenType font with CFF (cubic) outlines into a TrueType font with quadratic outlines.

Every other table, the names included, is kept; the outlines are approximated to within one font
unit. Needs fontTools (Debian: python3-fonttools).

    python3 otf2ttf.py Jura-Medium.otf Jura-Medium.ttf
"""
import sys
from fontTools.ttLib import TTFont, newTable
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

def convert(src, dst, maxErr=1.0, reverse=True):
    font = TTFont(src)
    glyphOrder = font.getGlyphOrder()
    glyphSet = font.getGlyphSet()
    glyf = newTable("glyf"); glyf.glyphOrder = glyphOrder; glyf.glyphs = {}
    for name in glyphOrder:
        pen = TTGlyphPen(glyphSet)
        glyphSet[name].draw(Cu2QuPen(pen, maxErr, reverse_direction=reverse))
        glyf[name] = pen.glyph()
    font["loca"] = newTable("loca")
    font["glyf"] = glyf
    del font["CFF "]
    if "VORG" in font: del font["VORG"]
    font["maxp"] = newTable("maxp"); m = font["maxp"]
    m.tableVersion = 0x00010000
    for a in ("maxZones","maxTwilightPoints","maxStorage","maxFunctionDefs","maxInstructionDefs","maxStackElements","maxSizeOfInstructions","maxComponentElements"):
        setattr(m, a, 0)
    m.maxZones = 1
    post = font["post"]; post.formatType = 2.0; post.extraNames = []; post.mapping = {}; post.glyphOrder = glyphOrder
    font["head"].indexToLocFormat = 0
    font["head"].glyphDataFormat = 0
    font.sfntVersion = "\x00\x01\x00\x00"
    font.save(dst)

convert(sys.argv[1], sys.argv[2])
