#!/usr/bin/python3
"""Reads the shipped notation font with fontTools: prints the glyph name of each code point given
on the command line (hex), then the glyph proportions the layout spaces by, in the units of
StaffGlyphProportions (128ths of the filled head's width, or of the staff space, a quarter em)."""
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen

font = TTFont(sys.argv[1])
cmap = font.getBestCmap()
glyphs = font.getGlyphSet()
em = font['head'].unitsPerEm
space = em / 4

def box(name):
    pen = BoundsPen(glyphs)
    glyphs[name].draw(pen)
    x0, y0, x1, y1 = pen.bounds
    return x1 - x0, y1 - y0

for cp in sys.argv[2:]:
    print('glyph', cp, cmap.get(int(cp, 16), '-'))
head_w, _ = box('noteheads.s2')
print('headWidth', round(head_w / space * 128))
for key, name in [('doubleFlat', 'accidentals.flatflat'), ('halfHead', 'noteheads.s1'),
                  ('sharp', 'accidentals.sharp'), ('bassClef', 'clefs.F'),
                  ('wholeHead', 'noteheads.s0'), ('pedal', 'pedal.Ped')]:
    w, h = box(name)
    print(key + 'Width', round(w / head_w * 128))
    print(key + 'Height', round(h / space * 128))
