#!/usr/bin/python3
"""Checks tools/staffdump against python3-mido's reading of the same MIDI file.

  staffdump_check.py STAFFDUMP FILE [STAFFDUMP OPTIONS...]   checks FILE; exit 0 when it holds
  staffdump_check.py write FILE                                writes the mido test song to FILE

With Fill and Trim off: every note of the file appears once as a first piece, in its measure,
within one grid step of its onset; its pieces cross exactly the bar lines its end crosses and add
up to its length on the grid; every voice fills its measure; notes that do not start together
never make one chord (a note held from earlier joins a chord of its voice only as a tied piece,
as the voice packing merges equal pieces); each voice holds one channel; notes on
percussion staves stand where the drum table puts them, with its heads. With Fill and Trim on the
structural ones hold: every note once, in its measure, full voices, one channel per voice.
"""
import collections
import json
import subprocess
import sys

import mido

DRUMS = {35: (64, 0), 36: (65, 0), 38: (72, 0), 40: (72, 0), 41: (67, 0), 42: (79, 1), 43: (69, 0),
         44: (62, 1), 45: (71, 0), 46: (79, 1), 47: (74, 0), 48: (76, 0), 49: (81, 1), 50: (77, 0),
         51: (77, 1), 52: (86, 1), 53: (74, 1), 55: (84, 1), 56: (76, 2), 57: (83, 1), 59: (74, 1)}
LETTER_STEP = {0: 0, 2: 1, 4: 2, 5: 3, 7: 4, 9: 5, 11: 6}

failures = []


def fail(text):
    if len(failures) < 40:
        failures.append(text)


def mido_onsets(path):
    """(tick, channel, key) of every note-on with velocity above 0."""
    mid = mido.MidiFile(path)
    out = collections.Counter()
    for track in mid.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == 'note_on' and msg.velocity > 0:
                out[(tick, msg.channel, msg.note)] += 1
    return mid.ticks_per_beat, out


def staffdump(tool, path, args):
    done = subprocess.run([tool, '--json', path] + args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit('staffdump failed: %s' % done.stderr)
    return json.loads(done.stdout)


def check(tool, path, args, strict):
    dump = staffdump(tool, path, args + ['--fill', str(0 if strict else 1), '--trim', str(0 if strict else 1)])
    T = dump['timebase']
    grid = dump['grid']
    half = T >> (dump['resolution'] + 1)
    grid96 = grid * 24 // T
    bars = [m['start'] for m in dump['measures']]
    measure_of = {m['measure']: m for m in dump['measures']}

    def measure_at(tick):
        number = dump['measures'][0]['measure']
        for m in dump['measures']:
            if m['start'] <= tick:
                number = m['measure']
        return number

    pieces = collections.defaultdict(list)   # event -> [(measure, at96, len96, note)]
    for m in dump['measures']:
        length96 = m['beats'] * m['beatLength'] * 3
        for s, staff in enumerate(m['staves']):
            clef = dump['staves'][s]['clef']
            for v, voice in enumerate(staff['voices']):
                total = sum(g['len96'] for g in voice['groups'])
                if total != length96:
                    fail('measure %d staff %d voice %d holds %d/96 of %d' % (m['measure'], s, v, total, length96))
                channels = set()
                for g in voice['groups']:
                    for n in g.get('notes', []):
                        ev = (n['track'], n['clip'], n['event'])
                        pieces[ev].append((m['measure'], g['at'], g['len96'], n))
                        channels.add(n['channel'])
                        if clef == 127 and n['key'] in DRUMS:
                            display, head = DRUMS[n['key']]
                            step = 7 * (display // 12) + LETTER_STEP.get(display % 12, 0)
                            if n['step'] != step or n['perc'] & 7 != head:
                                fail('drum %d at %d: step %d head %d' % (n['key'], n['tick'], n['step'], n['perc'] & 7))
                if dump['chanVoices'] and len(channels) > 1:
                    fail('measure %d staff %d voice %d mixes channels %s' % (m['measure'], s, v, sorted(channels)))
                # Notes that do not start together never form a chord of first pieces; a note held
                # from earlier joins a chord only as a tied piece.
                if strict:
                    for g in voice['groups']:
                        onsets = [n['tick'] for n in g.get('notes', []) if not n['tieFrom']]
                        if onsets and max(onsets) - min(onsets) >= grid:
                            fail('measure %d staff %d voice %d: a chord of notes from %d to %d' %
                                 (m['measure'], s, v, min(onsets), max(onsets)))

    # Every note once as a first piece, in its measure, near its onset.
    seen = collections.Counter()
    first_measure, last_measure = dump['measures'][0]['measure'], dump['measures'][-1]['measure']
    for ev, ps in pieces.items():
        firsts = [p for p in ps if not p[3]['tieFrom']]
        n = ps[0][3]
        if len(firsts) != 1:
            if not (len(firsts) == 0 and n['tick'] < bars[0]):
                fail('event %s has %d first pieces' % (ev, len(firsts)))
            continue
        seen[(n['tick'], n['channel'], n['key'])] += 1
        measure, at96, _, _ = firsts[0]
        tick = n['tick']
        onset_measure = measure_at(tick)
        offset = tick - measure_of[onset_measure]['start']
        ticks_in = measure_of[onset_measure]['beats'] * measure_of[onset_measure]['beatLength'] * T // 8
        snapped = measure_of[onset_measure]['start'] + (0 if offset < half else offset)
        if offset >= half and offset + half >= ticks_in:
            onset_measure += 1
            snapped = measure_of[onset_measure]['start'] if onset_measure in measure_of else tick
        if measure != onset_measure:
            fail('event %s at %d is in measure %d, not %d' % (ev, tick, measure, onset_measure))
            continue
        place = measure_of[measure]['start'] + at96 * T // 24
        if abs(place - tick) > grid:
            fail('event %s at %d stands at %d' % (ev, tick, place))
        if not strict:
            continue
        # The bar lines its end crosses, and its length on the grid.
        length = max(n['duration'] - (snapped - tick), grid)
        end = snapped + length
        last = measure_at(end - half) if end - half >= bars[0] else onset_measure
        if last > last_measure:
            continue
        got = sorted(set(p[0] for p in ps))
        if got != list(range(onset_measure, last + 1)):
            fail('event %s (%d+%d) lies in measures %s, not %d..%d' % (ev, tick, n['duration'], got, onset_measure, last))
        total = sum(p[2] for p in ps)
        expect = max(round(length * 24 / T), grid96)
        if abs(total - expect) > grid96 * 3 // 2:
            fail('event %s (%d+%d) pieces add up to %d/96, not about %d' % (ev, tick, n['duration'], total, expect))

    # The same notes as mido reads, over the measures shown.
    tpb, onsets = mido_onsets(path)
    if tpb == T:
        shown_tracks = set(s['track'] for s in dump['staves'])
        end = measure_of[last_measure]['start'] + measure_of[last_measure]['beats'] * measure_of[last_measure]['beatLength'] * T // 8
        want = collections.Counter({k: c for k, c in onsets.items() if bars[0] <= k[0] < end - half})
        have = collections.Counter({k: c for k, c in seen.items() if bars[0] <= k[0] < end - half})
        if len(shown_tracks) == len([s for s in dump['staves']]) and want != have:
            missing = want - have
            extra = have - want
            fail('notes differ from mido: missing %s extra %s' % (list(missing.items())[:5], list(extra.items())[:5]))


def write_song(path):
    """Two tracks: a melody with accidentals, ties over bar lines, triplets and chords on channel
    1, and drums on channel 10; 4/4 then 3/4."""
    mid = mido.MidiFile(ticks_per_beat=96)
    meta = mido.MidiTrack()
    meta.append(mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0))
    meta.append(mido.MetaMessage('time_signature', numerator=3, denominator=4, time=4 * 96 * 4))
    mid.tracks.append(meta)
    events = []
    notes = [(0, 60, 96), (96, 61, 48), (144, 62, 48), (192, 66, 288), (480, 64, 32), (512, 65, 32),
             (544, 67, 32), (576, 60, 96), (576, 64, 96), (576, 67, 96), (672, 70, 200), (960, 72, 24),
             (984, 71, 24), (1008, 69, 48), (1056, 68, 96), (1152, 60, 500), (1200, 76, 60), (1728, 57, 190)]
    for tick, key, dur in notes:
        events.append((tick, mido.Message('note_on', channel=0, note=key, velocity=90)))
        events.append((tick + dur, mido.Message('note_off', channel=0, note=key, velocity=0)))
    for bar in range(6):
        for beat in range(4 if bar < 4 else 3):
            tick = (bar * 4 * 96 if bar < 4 else 16 * 96 + (bar - 4) * 3 * 96) + beat * 96
            for key, vel in ((36 if beat % 2 == 0 else 38, 100), (42, 20 if beat == 3 else 80)):
                events.append((tick, mido.Message('note_on', channel=9, note=key, velocity=vel)))
                events.append((tick + 40, mido.Message('note_off', channel=9, note=key, velocity=0)))
    for channel, name in ((0, 'Melody'), (9, 'Drums')):
        track = mido.MidiTrack()
        track.append(mido.MetaMessage('track_name', name=name, time=0))
        now = 0
        for tick, msg in sorted((e for e in events if e[1].channel == channel),
                                key=lambda e: (e[0], e[1].type == 'note_on')):
            track.append(msg.copy(time=tick - now))
            now = tick
        mid.tracks.append(track)
    mid.save(path)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'write':
        write_song(sys.argv[2])
        return 0
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    tool, path, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    check(tool, path, args, True)
    check(tool, path, args, False)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
