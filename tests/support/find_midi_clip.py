# Where a MIDI clip is drawn on a screen grab (binary PPM): the first row from the top holding a
# long run of the MIDI clip colour, its rightmost such run (the grid's cells lie left of the clips).
# Prints "x y" inside it; exits 1 when there is none. A second argument "R,G,B" looks for clips of
# that colour instead (audio clips' name strips).
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(maxsplit=4)
assert parts[0] == b"P6"
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
clip = bytes((255, 255, 128))  # the default colour of clips playing on MIDI ports
if len(sys.argv) > 2:
    clip = bytes(int(v) for v in sys.argv[2].split(','))
for y in range(h):
    row = pixels[3 * w * y: 3 * w * (y + 1)]
    runs, x = [], 0
    while x < w:
        if row[3 * x: 3 * x + 3] == clip:
            start = x
            while x < w and row[3 * x: 3 * x + 3] == clip:
                x += 1
            if x - start >= 30:
                runs.append(start)
        else:
            x += 1
    if runs:
        print(max(runs) + 8, y + 8)
        sys.exit(0)
sys.exit(1)
