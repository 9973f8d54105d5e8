#!/usr/bin/python3
# Makes the panel files the panel tests read, byte by byte with struct, and the BMP files in them
# with ImageMagick (convert ... BMP3:) and netpbm (ppmtobmp) from pictures made here. Writes, next
# to this script, each panel file, the BMP files and expected.json: what every panel holds and the
# pixels python3-pil reads from every BMP file.
# Usage: /usr/bin/python3 tests/data/panels/make_panels.py   (needs convert, ppmtobmp, python3-pil)
import json
import os
import struct
import subprocess
import sys
import uuid

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def guid(text):
    return uuid.UUID(text).bytes_le


SIGNATURE = guid('94779820-F9BB-11CF-B2A5-00AA0061EA5D')
CURRENT_TRACK = guid('84637821-1AF7-11D0-9D8D-00AA00A351BE')
BODY = guid('8DAE1E00-8003-11D0-B2A5-00AA0061EA5D')
END = guid('1464678F-F781-11CF-B2A5-00AA0061EA5D')
BITMAP = guid('BCAB9320-6B24-11D0-BBF2-00AA00A8659C')
TYPES = {
    'cluster': (0, guid('636E46A7-7F5A-11D0-B2A5-00AA0061EA5D')),
    'button': (1, guid('872E7F67-7F5A-11D0-B2A5-00AA0061EA5D')),
    'knob': (2, guid('A4495D47-7F5A-11D0-B2A5-00AA0061EA5D')),
    'slider': (3, guid('BEF732C7-7F5A-11D0-B2A5-00AA0061EA5D')),
    'led': (4, guid('D81B5B07-7F5A-11D0-B2A5-00AA0061EA5D')),
    'meter': (5, guid('F3696827-7F5A-11D0-B2A5-00AA0061EA5D')),
    'text': (6, guid('036449C7-7F5B-11D0-B2A5-00AA0061EA5D')),
    'image': (7, guid('224BF867-7F5B-11D0-B2A5-00AA0061EA5D')),
}
CONTROLLER, TRACK_PARAM, BINDING, SAME_AS_ABOVE, NONE = 176, 260, 257, 259, 0


def panel_string(text):
    if not text:
        return struct.pack('<i', 0)
    raw = text.encode('latin-1')
    return struct.pack('<i', len(raw)) + bytes(((b << 4) | (b >> 4)) & 0xFF for b in raw)


# ---- pictures -------------------------------------------------------------------------------

def ppm(path, width, height, colour):
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (width, height))
        for y in range(height):
            for x in range(width):
                f.write(bytes(colour(x, y)))


def normalise_bmp(data):
    """The BMP file image as the program writes it back: colour count and pixel size filled
    in, the pixels right after the colour table."""
    assert data[:2] == b'BM'
    off_bits = struct.unpack_from('<I', data, 10)[0]
    info = bytearray(data[14:54])
    size, width, height, planes, bits, compression, size_image, xppm, yppm, used, important = \
        struct.unpack('<IiiHHIIiiII', info)
    assert size == 40, 'a 40-byte info header'
    colours = used or ({1: 2, 4: 16, 8: 256}.get(bits, 0))
    masks = 12 if compression == 3 else 0
    table = data[54:54 + masks + 4 * colours]
    if compression in (1, 2):
        pixels = data[off_bits:off_bits + size_image]
    else:
        size_image = (bits * width + 31) // 32 * 4 * abs(height)
        pixels = data[off_bits:off_bits + size_image]
    assert len(pixels) == size_image
    info = struct.pack('<IiiHHIIiiII', 40, width, height, planes, bits, compression, size_image, xppm, yppm,
                       colours, important)
    body = info + table + pixels
    return b'BM' + struct.pack('<IHHI', 14 + len(body), 0, 0, 14 + 40 + len(table)) + body


def pil_pixels(path):
    image = Image.open(path).convert('RGB')
    return ['%02x%02x%02x' % image.getpixel((x, y)) for y in range(image.height) for x in range(image.width)]


def make_bmps():
    tmp = os.path.join(HERE, 'pictures')
    os.makedirs(tmp, exist_ok=True)
    sources = {
        'two': (13, 5, lambda x, y: (255, 255, 255) if (x + y) % 3 else (0, 0, 0)),
        'twelve': (11, 6, lambda x, y: ((x % 4) * 80, (y % 3) * 120, 7)),
        'many': (9, 7, lambda x, y: ((x * 29 + y * 3) % 256, (y * 37) % 256, (x * y * 5) % 256)),
        'rle': (17, 4, lambda x, y: ((x // 4) * 60, 0, (y * 80) % 256) if x < 12 else (x * 10, 200, 30)),
        'true': (7, 3, lambda x, y: (x * 30 + 1, y * 70 + 2, (x * y * 11) % 256)),
    }
    for name, (w, h, colour) in sources.items():
        ppm(os.path.join(tmp, name + '.ppm'), w, h, colour)
    made = []

    def run(args, out):
        with open(out, 'wb') as f:
            subprocess.run(args, check=True, stdout=f if args[0] == 'ppmtobmp' else None)
        made.append(out)

    p = lambda n: os.path.join(tmp, n)
    run(['convert', p('two.ppm'), '-type', 'palette', 'BMP3:' + p('im1.bmp')], p('im1.bmp'))
    run(['convert', p('twelve.ppm'), '-type', 'palette', 'BMP3:' + p('im4.bmp')], p('im4.bmp'))
    run(['convert', p('many.ppm'), '-type', 'palette', 'BMP3:' + p('im8.bmp')], p('im8.bmp'))
    run(['convert', p('true.ppm'), '-type', 'truecolor', 'BMP3:' + p('im24.bmp')], p('im24.bmp'))
    run(['convert', p('rle.ppm'), '-type', 'palette', '-compress', 'RLE', 'BMP3:' + p('imrle8.bmp')], p('imrle8.bmp'))
    run(['ppmtobmp', '-windows', '-bpp=1', p('two.ppm')], p('pbm1.bmp'))
    run(['ppmtobmp', '-windows', '-bpp=4', p('twelve.ppm')], p('pbm4.bmp'))
    run(['ppmtobmp', '-windows', '-bpp=8', p('many.ppm')], p('pbm8.bmp'))
    run(['ppmtobmp', '-windows', '-bpp=24', p('true.ppm')], p('pbm24.bmp'))
    for name in sources:
        os.remove(p(name + '.ppm'))
    pictures = {}
    for path in made:
        data = open(path, 'rb').read()
        info = struct.unpack_from('<IiiHHI', data, 14)
        pictures[os.path.basename(path)] = {
            'bits': info[4], 'compression': info[5], 'width': info[1], 'height': abs(info[2]),
            'pixels': pil_pixels(path), 'record': normalise_bmp(data),
        }
    assert pictures['imrle8.bmp']['compression'] == 1, 'ImageMagick wrote RLE8'
    for name, bits in (('im1.bmp', 1), ('im4.bmp', 4), ('im8.bmp', 8), ('im24.bmp', 24)):
        assert pictures[name]['bits'] == bits, (name, pictures[name]['bits'])
    return pictures


# ---- panels ---------------------------------------------------------------------------------

class Widget:
    def __init__(self, kind, rect, children=(), **fields):
        self.kind = kind
        self.rect = rect  # left, top, right, bottom
        self.children = list(children)
        self.f = dict(dict(label='', value_text='', texts=('',) * 6, address='1', port=0, display=(0, 127),
                           range=(0, 127), initial=0, value=0, rest=127, spring=0,
                           colours=(0xC0C0C0, 0xC0C0C0, 0, 0), fore=None, back=None, square=0,
                           flags=0xC000 | 1 | 2 | 4, active=1,
                           actions=((CONTROLLER, 0, 0), (SAME_AS_ABOVE, 0, 0)), group=None, radio=None), **fields)


def number(widgets):
    order = []

    def walk(w):
        order.append(w)
        for c in w.children:
            walk(c)
    for w in widgets:
        walk(w)
    for i, w in enumerate(order):
        w.id = i + 1
    return order


def chunks(top, keys, parent_id=0):
    out = b''
    for w in top:
        f = w.f
        # Keys name pictures by content, as the program shares them: two files of equal bytes are
        # one picture.
        for pic in (f['fore'], f['back']):
            if pic and PICTURES[pic]['record'] not in keys:
                keys[PICTURES[pic]['record']] = len(keys) + 1
        key = lambda pic: keys[PICTURES[pic]['record']] if pic else 0
        partner = lambda ring: ring.id if ring is not None else w.id
        record = struct.pack('<4i', w.id, parent_id, partner(f['group']), partner(f['radio']))
        record += struct.pack('<4i', *w.rect) + b'\0' * 64  # the control lays out the other four
        record += struct.pack('<i', f['port'])
        record += struct.pack('<2i', *f['display']) + struct.pack('<2i', *f['range'])
        record += struct.pack('<4i', f['initial'], f['value'], f['rest'], f['spring'])
        record += struct.pack('<4I', *f['colours'])
        record += struct.pack('<2i', key(f['fore']), key(f['back']))
        record += struct.pack('<4i', f['square'], f['flags'], f['active'], 0)
        for kind, verb, param in f['actions']:
            record += struct.pack('<3i', kind, verb, param)
        assert len(record) == 196, len(record)
        body = record + panel_string(f['label']) + panel_string(f['value_text'])
        for t in f['texts']:
            body += panel_string(t)
        body += panel_string(f['address'])
        if w.kind == 'cluster':
            body += struct.pack('<i', len(w.children)) + chunks(w.children, keys, w.id)
        out += TYPES[w.kind][1] + struct.pack('<i', len(body)) + body
    return out


def bitmaps(keys, pictures):
    out = struct.pack('<i', len(keys))
    for record, key in sorted(keys.items(), key=lambda kv: kv[1]):
        out += BITMAP + struct.pack('<i', 24 + len(record)) + struct.pack('<i', key) + record
    return out


def panel_record(tracks, customized=1):
    placement = struct.pack('<11i', 44, 0, 1, -1, -1, -1, -1, 10, 20, 410, 320)
    return placement + struct.pack('<11i', 1, 1, customized, 0, 0, 0, 0, 0, 0, 0, len(tracks))


def body(root, tracks=(), password=''):
    number([root])
    keys = {}
    widgets = chunks([root], keys)
    return panel_string(password) + panel_record(tracks) + b''.join(struct.pack('<i', t) for t in tracks) + \
        widgets + bitmaps(keys, PICTURES)


def panel_file(data, current_track=0):
    return SIGNATURE + CURRENT_TRACK + struct.pack('<ii', 4, current_track) + BODY + struct.pack('<i', len(data)) + \
        data + END + struct.pack('<i', 0)


def root(children=(), **fields):
    return Widget('cluster', (0, 0, 400, 300), children, **dict(dict(address='1', active=1), **fields))


def describe(w):
    f = w.f
    return {'type': TYPES[w.kind][0], 'rect': list(w.rect), 'range': list(f['range']), 'value': f['value'],
            'rest': f['rest'], 'label': f['label'], 'valueText': f['value_text'], 'address': f['address'],
            'portAddressed': f['port'], 'flags': f['flags'],
            'actions': [list(a) for a in f['actions']], 'actionTexts': list(f['texts']),
            'group': f['group'].id if f['group'] else w.id, 'radio': f['radio'].id if f['radio'] else w.id,
            'fore': f['fore'], 'back': f['back'], 'children': [describe(c) for c in w.children]}


def main():
    global PICTURES
    PICTURES = make_bmps()
    panels = {}

    # The smallest file: no tracks, the root alone.
    panels['minimal'] = (root(address=''), ())

    # Every type, nested clusters, rings across clusters, images, a port-addressed widget.
    knob = Widget('knob', (20, 30, 60, 90), value=64, label='Pan', value_text='Pan1',
                  actions=((CONTROLLER, 0, 0), (SAME_AS_ABOVE, 0, 0)), texts=('', '10', 'Pan1', '', '', ''),
                  fore='im8.bmp')
    slider = Widget('slider', (70, 30, 100, 150), value=100, label='Volume', value_text='Vol1',
                    texts=('', '7', 'Vol1', '', '', ''), fore='pbm24.bmp')
    inner_knob = Widget('knob', (130, 50, 170, 110), value=32, label='Depth', texts=('', '1', '', '', '', ''))
    knob.f['group'] = inner_knob
    inner_knob.f['group'] = knob
    button_a = Widget('button', (20, 160, 60, 180), value=127, rest=0, label='A', display=(0, 127),
                      actions=((TRACK_PARAM, 0, 0), (SAME_AS_ABOVE, 0, 0)), texts=('', '', '', '', '', ''))
    button_b = Widget('button', (70, 160, 110, 180), value=0, rest=0, label='B', port=1, address='2',
                      actions=((BINDING, 4242, 0), (NONE, 0, 0)))
    button_a.f['radio'] = button_b
    button_b.f['radio'] = button_a
    led = Widget('led', (120, 160, 140, 180), value=1, display=(0, 1), range=(0, 1), rest=1)
    meter = Widget('meter', (150, 160, 250, 180), value=90, back='im1.bmp', fore='pbm4.bmp',
                   colours=(0x0000FF, 0x00FF00, 0xFF0000, 0x123456))
    text = Widget('text', (20, 190, 200, 210), label='Level %d', value=5, flags=0xC000 | 1 | 8)
    image = Widget('image', (210, 190, 260, 240), fore='imrle8.bmp', back='im4.bmp', square=1)
    image2 = Widget('image', (270, 190, 300, 240), fore='pbm1.bmp', back='pbm8.bmp')
    image3 = Widget('image', (270, 245, 300, 290), fore='im24.bmp', back='im8.bmp')
    inner = Widget('cluster', (120, 40, 190, 130), [inner_knob], label='Inner', back='im8.bmp')
    strip = Widget('cluster', (10, 10, 200, 155), [knob, slider, inner], label='Strip')
    panels['every_type'] = (root([strip, button_a, button_b, led, meter, text, image, image2, image3],
                                 label='Panel'), (0, 2))

    # A password, kept as stored (blanks and all).
    panels['password'] = (root([Widget('knob', (5, 5, 45, 65), value=3)]), (1,), '  secret')

    files = {}
    for name, spec in panels.items():
        r, tracks = spec[0], spec[1]
        password = spec[2] if len(spec) > 2 else ''
        data = panel_file(body(r, tracks, password), current_track=3)
        path = os.path.join(HERE, name + '.TunemillPanelcraft')
        open(path, 'wb').write(data)
        files[name] = {'size': len(data), 'tracks': list(tracks), 'hasPassword': bool(password), 'root': describe(r)}
    assert files['minimal']['size'] == 432, files['minimal']['size']

    # Files that load but come back normalised: an old flags word (1), an initial value outside
    # the range. Kept apart from the byte-for-byte set.
    odd = os.path.join(HERE, 'normalised')
    os.makedirs(odd, exist_ok=True)
    old_flags = root([Widget('knob', (5, 5, 45, 65), value=3, flags=1)])
    open(os.path.join(odd, 'old_flags.TunemillPanelcraft'), 'wb').write(panel_file(body(old_flags)))
    outside = root([Widget('slider', (5, 5, 35, 105), display=(0, 100), range=(0, 100), initial=300, value=50)])
    open(os.path.join(odd, 'initial_outside.TunemillPanelcraft'), 'wb').write(panel_file(body(outside)))

    # The pixels as python3-pil reads them, one picture a line: name width height rrggbb...
    with open(os.path.join(HERE, 'pictures', 'pixels.txt'), 'w') as f:
        for name, pic in sorted(PICTURES.items()):
            f.write(' '.join([name, str(pic['width']), str(pic['height'])] + pic['pixels']) + '\n')

    expected = {'panels': files,
                'pictures': {k: {kk: vv for kk, vv in v.items() if kk != 'record'} for k, v in PICTURES.items()}}
    with open(os.path.join(HERE, 'expected.json'), 'w') as f:
        json.dump(expected, f, indent=1, sort_keys=True)
        f.write('\n')


if __name__ == '__main__':
    sys.exit(main())
