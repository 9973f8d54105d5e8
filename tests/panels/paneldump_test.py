#!/usr/bin/env python3
# paneldump on the script-made panel files: its JSON holds what make_panels.py put in, and a
# panel saved by --save dumps the same and saves to the same bytes again.
# Usage: paneldump_test.py --tool PATH/paneldump --data tests/data/panels --out DIR
import argparse
import json
import os
import struct
import subprocess
import sys


def dump(tool, path, save=None):
    args = [tool] + (['--save', save] if save else []) + [path]
    run = subprocess.run(args, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit('paneldump failed on %s: %s' % (path, run.stderr))
    return json.loads(run.stdout)


def compare(got, want, pictures, where, errors):
    def check(name, a, b):
        if a != b:
            errors.append('%s: %s is %r, the script put %r' % (where, name, a, b))
    check('type', got['type'], want['type'])
    check('rect', got['rect'], want['rect'])
    check('range', got['range'], want['range'])
    check('value', got['value'], want['value'])
    check('rest', got['rest'], want['rest'])
    check('label', got['label'], want['label'])
    check('valueText', got['valueText'], want['valueText'])
    check('address', got['address'], want['address'])
    check('portAddressed', got['portAddressed'], bool(want['portAddressed']))
    check('border', got['border'], bool(want['flags'] & 8))
    check('visible', got['visible'], bool(want['flags'] & 1))
    check('group', got['group'], want['group'])
    check('radio', got['radio'], want['radio'])
    check('actions', [[a['kind'], a['verb'], a['param']] for a in got['actions']], want['actions'])
    texts = want['actionTexts']
    check('action texts', [t for a in got['actions'] for t in (a['channel'], a['first'], a['second'])], texts)
    for side in ('fore', 'back'):
        pic = want[side]
        check(side, got[side], {'width': pictures[pic]['width'], 'height': pictures[pic]['height']} if pic else None)
    check('children', len(got.get('children', [])), len(want['children']))
    for i, (g, w) in enumerate(zip(got.get('children', []), want['children'])):
        compare(g, w, pictures, '%s/%d' % (where, i), errors)


SIGNATURE = bytes.fromhex('209877 94 bbf9 cf11 b2a5 00aa0061ea5d'.replace(' ', ''))
CURRENT_TRACK = bytes.fromhex('21786384 f71a d011 9d8d 00aa00a351be'.replace(' ', ''))
PANEL_BODY = bytes.fromhex('001eae8d 0380 d011 b2a5 00aa0061ea5d'.replace(' ', ''))
CLUSTER = bytes.fromhex('a7466e63 5a7f d011 b2a5 00aa0061ea5d'.replace(' ', ''))
END = bytes.fromhex('8f676414 81f7 cf11 b2a5 00aa0061ea5d'.replace(' ', ''))


def chunks(data):
    """The (identifier, body) chunks of a layout or panel file after its signature."""
    assert data[:16] == SIGNATURE, 'not a layout'
    at, out = 16, []
    while at < len(data):
        guid, length = data[at:at + 16], struct.unpack_from('<i', data, at + 16)[0]
        out.append((guid, data[at + 20:at + 20 + length]))
        at += 20 + length
        if guid == END:
            break
    return out


def check_layout(args, expected, errors):
    """A window layout of two panels and another view's chunk: each panel dumps as from its file."""
    names = sorted(expected['panels'])[:2]
    bodies, alone = [], []
    for name in names:
        path = os.path.join(args.data, name + '.TunemillPanelcraft')
        bodies += [body for guid, body in chunks(open(path, 'rb').read()) if guid == PANEL_BODY]
        got = dump(args.tool, path)
        got.pop('currentTrack')
        alone.append(got)
    other = bytes(range(16))
    layout = SIGNATURE + CURRENT_TRACK + struct.pack('<i', 4) + struct.pack('<i', 7)
    layout += other + struct.pack('<i', 44) + bytes(44)
    for body in bodies:
        layout += PANEL_BODY + struct.pack('<i', len(body)) + body
    layout += END + struct.pack('<i', 0)
    path = os.path.join(args.out, 'two.TunemillWindowLayout')
    open(path, 'wb').write(layout)
    got = dump(args.tool, path)
    if got['currentTrack'] != 7:
        errors.append('layout: currentTrack %r' % got['currentTrack'])
    if got['panels'] != alone:
        errors.append('layout: its panels dump differently from their files')
    # --save needs a single panel.
    run = subprocess.run([args.tool, '--save', os.path.join(args.out, 'x.TunemillPanelcraft'), path],
                         capture_output=True, text=True)
    if run.returncode != 1:
        errors.append('layout: --save of two panels answered %d' % run.returncode)
    # A chunk reaching past the end is refused.
    open(path, 'wb').write(layout[:-30])
    if subprocess.run([args.tool, path], capture_output=True).returncode != 1:
        errors.append('layout: a cut layout was not refused')


def with_builtin_pictures(data):
    """The panel file with every picture key of 0 made 999, a key with no image in the file: the
    widget type's built-in picture."""
    data = bytearray(data)
    at = 60
    at += 4 + max(struct.unpack_from('<i', data, at)[0], 0)
    at += 88 + 4 * struct.unpack_from('<i', data, at + 84)[0]

    def widget(at):
        guid, length = bytes(data[at:at + 16]), struct.unpack_from('<i', data, at + 16)[0]
        for key in (at + 20 + 148, at + 20 + 152):
            if struct.unpack_from('<i', data, key)[0] == 0:
                struct.pack_into('<i', data, key, 999)
        if guid == CLUSTER:
            inner = at + 20 + 196
            for _ in range(9):
                inner += 4 + max(struct.unpack_from('<i', data, inner)[0], 0)
            count, inner = struct.unpack_from('<i', data, inner)[0], inner + 4
            for _ in range(count):
                inner = widget(inner)
        return at + 20 + length
    widget(at)
    return bytes(data)


def builtin_sides(original):
    """The dump of the patched panel as it should be: every side without a picture built-in."""
    want = dict(original)
    for side in ('fore', 'back'):
        if want[side] is None:
            want[side] = 'built-in'
    if 'children' in want:
        want['children'] = [builtin_sides(c) for c in want['children']]
    return want


def check_builtin(args, errors):
    """Keys naming no image (the types' own pictures) survive --save and show as built-in."""
    for name in ('minimal', 'every_type'):
        original = dump(args.tool, os.path.join(args.data, name + '.TunemillPanelcraft'))
        path = os.path.join(args.out, name + '.builtin.TunemillPanelcraft')
        saved = os.path.join(args.out, name + '.builtin.saved.TunemillPanelcraft')
        again = os.path.join(args.out, name + '.builtin.again.TunemillPanelcraft')
        open(path, 'wb').write(with_builtin_pictures(open(os.path.join(args.data, name + '.TunemillPanelcraft'), 'rb').read()))
        got = dump(args.tool, path, save=saved)
        if got['root'] != builtin_sides(original["root"]):
            errors.append('%s built-in: the pictures read are not the built-in ones' % name)
        if dump(args.tool, saved, save=again) != got:
            errors.append('%s built-in: the saved panel dumps differently' % name)
        if open(again, 'rb').read() != open(saved, 'rb').read():
            errors.append('%s built-in: saving the saved panel changes its bytes' % name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--tool', required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    expected = json.load(open(os.path.join(args.data, 'expected.json')))
    os.makedirs(args.out, exist_ok=True)
    errors = []
    for name, want in sorted(expected['panels'].items()):
        path = os.path.join(args.data, name + '.TunemillPanelcraft')
        saved = os.path.join(args.out, name + '.TunemillPanelcraft')
        got = dump(args.tool, path, save=saved)
        if got['tracks'] != want['tracks']:
            errors.append('%s: tracks %r, the script put %r' % (name, got['tracks'], want['tracks']))
        if got['hasPassword'] != want['hasPassword']:
            errors.append('%s: hasPassword %r' % (name, got['hasPassword']))
        if 'secret' in json.dumps(got):
            errors.append('%s: the password is shown' % name)
        compare(got['root'], want['root'], expected['pictures'], name, errors)
        again = os.path.join(args.out, name + '.again.TunemillPanelcraft')
        if dump(args.tool, saved, save=again) != got:
            errors.append('%s: the saved panel dumps differently' % name)
        if open(again, 'rb').read() != open(saved, 'rb').read():
            errors.append('%s: saving the saved panel changes its bytes' % name)
    check_layout(args, expected, errors)
    check_builtin(args, errors)
    for e in errors:
        print(e)
    print('%d panels checked, %d errors' % (len(expected['panels']), len(errors)))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
