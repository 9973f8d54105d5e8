#!/usr/bin/python3
"""Reference MIDI files and their reading by python3-mido, for the MIDI file tests.

  make DIR        writes the reference files into DIR and prints their names
  cases DIR       writes the files of the tempo and note-off cases into DIR and prints their names
  count FILE      prints the file's note-ons (velocity above 0) and note-offs, one line
  expect FILE     prints what the song reader should make of FILE, read by mido and mapped the
                  way our reader maps a file onto a song (timebase, track numbers, set-up phase)
  seconds FILE    prints the note-on times in seconds, channel and key, one per line
"""
import sys

import mido


def valid_timebase(v):
    r = int((v + 12) / 24) * 24
    r = max(48, min(480, r))
    if 241 <= r <= 359:
        r = 360
    elif 385 <= r <= 479:
        r = 480
    return r


def us_to_tempo(us):
    if us == 0:
        return 25000
    q, rem = divmod(3000000000, us)
    r = 1
    if 4 * rem < us:
        r = 0
    elif 4 * rem >= 3 * us:
        r = 2
    return max(800, min(25000, 2 * q + r))


def make(directory):
    names = []

    # Format 0, division 96: two channels, set-up before the first note, overlapping notes.
    mid = mido.MidiFile(type=0, ticks_per_beat=96)
    t = mido.MidiTrack()
    mid.tracks.append(t)
    t += [
        mido.MetaMessage('set_tempo', tempo=500000, time=0),
        mido.MetaMessage('time_signature', numerator=3, denominator=4, time=0),
        mido.MetaMessage('key_signature', key='D', time=0),
        mido.Message('program_change', channel=0, program=12, time=0),
        mido.Message('control_change', channel=0, control=7, value=99, time=0),
        mido.Message('control_change', channel=9, control=10, value=30, time=0),
        mido.Message('note_on', channel=0, note=60, velocity=100, time=0),
        mido.Message('note_on', channel=9, note=36, velocity=120, time=0),
        mido.Message('note_on', channel=0, note=60, velocity=80, time=24),
        mido.Message('note_off', channel=0, note=60, velocity=0, time=24),
        mido.Message('note_off', channel=9, note=36, velocity=64, time=0),
        mido.Message('control_change', channel=0, control=1, value=64, time=10),
        mido.Message('pitchwheel', channel=0, pitch=-2000, time=5),
        mido.Message('aftertouch', channel=9, value=33, time=5),
        mido.Message('polytouch', channel=0, note=60, value=44, time=0),
        mido.Message('program_change', channel=0, program=40, time=20),
        mido.MetaMessage('set_tempo', tempo=512345, time=7),
        mido.Message('note_on', channel=0, note=60, velocity=0, time=100),
        mido.Message('note_on', channel=0, note=72, velocity=50, time=288),
        mido.Message('note_off', channel=0, note=72, velocity=0, time=96),
        mido.MetaMessage('end_of_track', time=0),
    ]
    names.append('f0_channels.mid')
    mid.save(f'{directory}/{names[-1]}')

    # Format 1, division 100 (read as 96): a conductor and three tracks.
    mid = mido.MidiFile(type=1, ticks_per_beat=100)
    conductor = mido.MidiTrack()
    conductor += [
        mido.MetaMessage('track_name', name='Ref Song', time=0),
        mido.MetaMessage('set_tempo', tempo=600000, time=0),
        mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0),
        mido.MetaMessage('set_tempo', tempo=400000, time=400),
        mido.MetaMessage('time_signature', numerator=6, denominator=8, time=400),
        mido.MetaMessage('key_signature', key='Eb', time=0),
    ]
    mid.tracks.append(conductor)
    for i, (channel, base) in enumerate([(0, 48), (1, 60), (9, 35)]):
        t = mido.MidiTrack()
        t.append(mido.MetaMessage('track_name', name=f'Part {i}', time=0))
        t.append(mido.Message('program_change', channel=channel, program=i * 10, time=0))
        t.append(mido.Message('control_change', channel=channel, control=10, value=20 + i, time=0))
        for k in range(40):
            on = mido.Message('note_on', channel=channel, note=base + k % 12, velocity=30 + k,
                              time=13 if k else 7 * i)
            off = mido.Message('note_off', channel=channel, note=base + k % 12, velocity=0,
                               time=17 + (k * 7) % 50)
            t += [on, off]
            if k % 9 == 4:
                t.append(mido.Message('control_change', channel=channel, control=11, value=k, time=3))
            if k % 13 == 6:
                t.append(mido.Message('pitchwheel', channel=channel, pitch=k * 100 - 2000, time=1))
        mid.tracks.append(t)
    names.append('f1_parts.mid')
    mid.save(f'{directory}/{names[-1]}')

    # Format 1, division 480: long notes, chords of one key on two channels.
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage('set_tempo', tempo=750000, time=0))
    conductor.append(mido.MetaMessage('time_signature', numerator=2, denominator=2, time=0))
    mid.tracks.append(conductor)
    t = mido.MidiTrack()
    t += [
        mido.Message('note_on', channel=2, note=64, velocity=90, time=0),
        mido.Message('note_on', channel=3, note=64, velocity=91, time=0),
        mido.Message('note_off', channel=3, note=64, velocity=0, time=30000),
        mido.Message('note_off', channel=2, note=64, velocity=0, time=10000),
        mido.Message('control_change', channel=2, control=64, value=127, time=1),
        mido.Message('control_change', channel=2, control=64, value=0, time=479),
    ]
    mid.tracks.append(t)
    names.append('f1_long.mid')
    mid.save(f'{directory}/{names[-1]}')

    for n in names:
        print(n)


def tempo_track(bpms, name=None):
    """A track of set_tempo events: (tick, bpm) pairs."""
    t = mido.MidiTrack()
    if name:
        t.append(mido.MetaMessage('track_name', name=name, time=0))
    tick = 0
    for at, bpm in bpms:
        t.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(bpm), time=at - tick))
        tick = at
    return t


def notes_track(channel, keys, step, tempos=()):
    """One note per key, step ticks apart and step/2 long, with set_tempo events among them."""
    t = mido.MidiTrack()
    events = []
    for k, key in enumerate(keys):
        events.append((k * step, 1, mido.Message('note_on', channel=channel, note=key, velocity=90)))
        events.append((k * step + step // 2, 0, mido.Message('note_off', channel=channel, note=key, velocity=0)))
    for at, bpm in tempos:
        events.append((at, -1, mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(bpm))))
    events.sort(key=lambda e: (e[0], e[1]))
    tick = 0
    for at, _, msg in events:
        t.append(msg.copy(time=at - tick))
        tick = at
    return t


def note_messages(rows):
    """A track of note messages, each row (type, channel, key, velocity, delta ticks)."""
    return mido.MidiTrack(mido.Message(kind, channel=channel, note=key, velocity=velocity, time=delta)
                          for kind, channel, key, velocity, delta in rows)


def make_cases(directory):
    names = []

    def save(mid, name):
        mid.save(f'{directory}/{name}')
        names.append(name)

    # The tempo only in the tracks after the first, at 80 BPM in both, as real files have it.
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    mid.tracks.append(tempo_track([], name='Conductor'))
    mid.tracks.append(notes_track(0, [60, 62, 64, 65], 480, tempos=[(0, 80)]))
    mid.tracks.append(notes_track(1, [48, 50], 960, tempos=[(0, 80)]))
    save(mid, 'tempo_in_tracks_2_and_3.mid')

    # The tempo only in the second track, changing from 130 to 140 BPM at its third beat.
    mid = mido.MidiFile(type=1, ticks_per_beat=96)
    mid.tracks.append(tempo_track([], name='Song'))
    mid.tracks.append(notes_track(2, [67, 69, 71, 72], 96, tempos=[(0, 130), (192, 140)]))
    save(mid, 'tempo_changes_in_track_2.mid')

    # Tempo in the first track and the second: the first track's stands.
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    mid.tracks.append(tempo_track([(0, 100), (1920, 90)]))
    mid.tracks.append(notes_track(0, [60, 64, 67, 72], 480, tempos=[(0, 140), (960, 130)]))
    save(mid, 'tempo_in_tracks_1_and_2.mid')

    # Note-offs without note-ons: at tick 0 and at tick 36816, key 72 on channel 13, among notes
    # on channel 0, in both formats.
    for kind in (0, 1):
        mid = mido.MidiFile(type=kind, ticks_per_beat=480)
        if kind == 1:
            mid.tracks.append(tempo_track([(0, 120)]))
        mid.tracks.append(note_messages([
            ('note_off', 13, 72, 64, 0), ('note_on', 0, 60, 100, 0), ('note_on', 0, 64, 0, 0),
            ('note_off', 0, 60, 0, 240), ('note_on', 0, 62, 100, 36336), ('note_off', 13, 72, 64, 240),
            ('note_off', 0, 62, 0, 0), ('note_on', 0, 62, 80, 0), ('note_off', 0, 62, 0, 480),
        ]))
        save(mid, f'stray_note_offs_format_{kind}.mid')

    for n in names:
        print(n)


def count(path):
    ons = offs = 0
    for track in mido.MidiFile(path).tracks:
        for msg in track:
            if msg.type == 'note_on' and msg.velocity > 0:
                ons += 1
            elif msg.type in ('note_on', 'note_off'):
                offs += 1
    print(ons, offs)


def describe_track(lines, number, events, setup_props):
    patch, volume, pan, channel = setup_props
    lines.append(f'track {number} channel {channel} patch {patch} volume {volume} pan {pan}')
    for e in events:
        lines.append(f'  {e}')


def expect(path):
    mid = mido.MidiFile(path)
    div = mid.ticks_per_beat
    tb = valid_timebase(div)
    if div == 0:
        div = tb

    def scale(t):
        return t if div == tb else t * tb // div

    lines = [f'timebase {tb}']
    tracks = {}
    # Song-wide data come from the first chunk; these files change meter and key on measure starts.
    # Tempo comes from the other chunks when the first has none; at a tick two of them share, the
    # earlier chunk's stands.
    tempos, meters, keys = {}, [], []
    for index, chunk in enumerate(mid.tracks):
        if index > 0 and (index == 1 and tempos or mid.type == 0):
            break
        tick = 0
        own = {}
        for msg in chunk:
            tick += msg.time
            if msg.type == 'set_tempo':
                own[scale(tick)] = us_to_tempo(msg.tempo)
        for t, v in own.items():
            tempos.setdefault(t, v)
    tempos.setdefault(0, 12000)
    tempos = [f'tempo {t} {tempos[t]}' for t in sorted(tempos)]
    tick = 0
    for msg in mid.tracks[0]:
        tick += msg.time
        if msg.type == 'time_signature':
            meters.append(f'timesig {scale(tick)} {msg.numerator}/{msg.denominator}')
        elif msg.type == 'key_signature':
            sharps = {'C': 0, 'G': 1, 'D': 2, 'A': 3, 'E': 4, 'F': -1, 'Bb': -2, 'Eb': -3, 'Ab': -4}[msg.key]
            keys.append(f'keysig {scale(tick)} {sharps}')
    # A song's meter map always starts with one: 4/4 unless the file sets another at its start.
    if not any(m.split()[1] == '0' for m in meters):
        meters.insert(0, 'timesig 0 4/4')
    lines += tempos + meters + keys
    for index, chunk in enumerate(mid.tracks):
        if mid.type == 0:
            number_of = lambda ch: ch
        else:
            if index == 0:
                continue  # the conductor of these files holds no channel messages
            number_of = lambda ch, n=index - 1: n
        setup = True
        tick = 0
        pending = {}
        channels = set()
        for msg in chunk:
            tick += msg.time
            if msg.is_meta or msg.type == 'sysex':
                continue
            ch = msg.channel
            # A note-off without its note-on is dropped as if it were not there.
            if msg.type in ('note_on', 'note_off') and (msg.type == 'note_off' or msg.velocity == 0) \
                    and not pending.get((ch, msg.note)):
                continue
            channels.add(ch)
            n = number_of(ch)
            tr = tracks.setdefault(n, {'events': [], 'patch': -1, 'volume': -1, 'pan': -1, 'channels': set()})
            tr['channels'].add(ch)
            t = scale(tick)
            if msg.type == 'note_on' and msg.velocity > 0:
                ev = [t, f'note c{ch} k{msg.note} v{msg.velocity}', None]
                tr['events'].append(ev)
                pending.setdefault((ch, msg.note), []).append(ev)
                setup = False
            elif msg.type in ('note_on', 'note_off'):
                ev = pending[(ch, msg.note)].pop(0)
                ev[2] = min(t - ev[0], 65535)
                setup = False
            elif msg.type == 'control_change':
                if setup and msg.control == 7 and tr['volume'] == -1:
                    tr['volume'] = msg.value
                elif setup and msg.control == 10 and tr['pan'] == -1:
                    tr['pan'] = msg.value
                else:
                    tr['events'].append([t, f'ctrl c{ch} #{msg.control}={msg.value}', None])
            elif msg.type == 'program_change':
                if setup and tr['patch'] == -1:
                    tr['patch'] = msg.program
                else:
                    tr['events'].append([t, f'patch c{ch} p{msg.program} b-1 m0', None])
            elif msg.type == 'pitchwheel':
                tr['events'].append([t, f'wheel c{ch} {msg.pitch + 8192}', None])
            elif msg.type == 'aftertouch':
                tr['events'].append([t, f'caft c{ch} {msg.value}', None])
            elif msg.type == 'polytouch':
                tr['events'].append([t, f'kaft c{ch} k{msg.note} p{msg.value}', None])
        end = scale(tick)
        for q in pending.values():
            for ev in q:
                ev[2] = min(end - ev[0], 65535)
        if mid.type != 0 and index > 0 and len(channels) == 1:
            tracks[index - 1]['channel'] = channels.pop()
    for n in sorted(tracks):
        tr = tracks[n]
        channel = tr.get('channel', n if mid.type == 0 else -1)
        events = []
        for t, text, dur in tr['events']:
            events.append(f'{t} {text}' + (f' d{dur}' if text.startswith('note') else ''))
        describe_track(lines, n, events, (tr['patch'], tr['volume'], tr['pan'], channel))
    print('\n'.join(lines))


def seconds(path):
    mid = mido.MidiFile(path)
    now = 0.0
    out = []
    for msg in mid:
        now += msg.time
        if msg.type == 'note_on' and msg.velocity > 0:
            out.append((now, msg.channel, msg.note))
    out.sort()
    for s, ch, key in out:
        print(f'{s:.6f} {ch} {key}')


if __name__ == '__main__':
    {'make': make, 'cases': make_cases, 'expect': expect, 'seconds': seconds, 'count': count}[sys.argv[1]](sys.argv[2])
