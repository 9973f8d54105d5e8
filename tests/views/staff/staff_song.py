#!/usr/bin/python3
"""The staff tools' test song, written and read by python3-mido.

  make FILE   a format-1 file, 480 ticks a quarter, in G major and 4/4: a conductor, then one
              track "Notes" on channel 1 with D4 on beat 2 and B4 on beat 3, a quarter less 10 ticks
  read FILE   the file's notes, one a line: "TICK KEY DURATION", ticks from the file's start
  lyrics FILE a format-1 file, 480 ticks a quarter: a conductor, then one track "Voice" of quarter
              notes C4, D4, E4 on beats 2 to 4, the first with a lyric of 40 characters (three
              verses), a word's end as its trailing blank
  readlyrics FILE  the file's lyrics, one a line: "TICK|TEXT|"
  melody FILE a format-0 file, 480 ticks a quarter, in C major and 4/4: four measures of quarter
              notes F4 (velocity 90), but C5 on beat 2 and E5 on beat 4 of measure 2, whose beat 3
              is empty
  notes FILE  every note, one a line: "TICK KEY DURATION VELOCITY", ticks from the file's start
  duet FILE   a format-1 file, 480 ticks a quarter, in C major and 4/4: a conductor, then two tracks
              "one" (channel 1: an E4 eighth, then an F#4 quarter) and "two" (channel 2: a C4
              whole note)
  measures FILE N [tied|dense]  a format-0 file, 480 ticks a quarter, in C major and 4/4, titled
              "Scale Study": N measures of quarter notes C4 D4 E4 F4; with "tied" the last note
              lasts two beats, over the last bar line; with "dense" the last measure is 32
              thirty-second notes instead
"""
import sys

import mido


def make(path):
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    conductor = mido.MidiTrack()
    conductor += [mido.MetaMessage('set_tempo', tempo=500000, time=0),
                  mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0),
                  mido.MetaMessage('key_signature', key='G', time=0)]
    mid.tracks.append(conductor)
    track = mido.MidiTrack()
    track.append(mido.MetaMessage('track_name', name='Notes', time=0))
    now = 0
    for start, key in ((480, 62), (960, 71)):
        track.append(mido.Message('note_on', channel=0, note=key, velocity=90, time=start - now))
        track.append(mido.Message('note_off', channel=0, note=key, velocity=0, time=470))
        now = start + 470
    track.append(mido.MetaMessage('end_of_track', time=0))
    mid.tracks.append(track)
    mid.save(path)


def lyrics(path):
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    conductor = mido.MidiTrack()
    conductor += [mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0)]
    mid.tracks.append(conductor)
    track = mido.MidiTrack()
    track.append(mido.MetaMessage('track_name', name='Voice', time=0))
    now = 0
    for start, key in ((480, 60), (960, 62), (1440, 64)):
        if start == 480:
            track.append(mido.MetaMessage('lyrics', text='verse1:Gloria,verse2:Hosanna,verse3:Amen ',
                                          time=start - now))
            now = start
        track.append(mido.Message('note_on', channel=0, note=key, velocity=90, time=start - now))
        track.append(mido.Message('note_off', channel=0, note=key, velocity=0, time=240))
        now = start + 240
    track.append(mido.MetaMessage('end_of_track', time=0))
    mid.tracks.append(track)
    mid.save(path)


def readlyrics(path):
    mid = mido.MidiFile(path)
    scale = 480 / mid.ticks_per_beat
    for chunk in mid.tracks:
        tick = 0
        for msg in chunk:
            tick += msg.time
            if msg.type == 'lyrics':
                print(f'{round(tick * scale)}|{msg.text}|')


def melody(path):
    mid = mido.MidiFile(type=0, ticks_per_beat=480)
    track = mido.MidiTrack()
    track += [mido.MetaMessage('track_name', name='Melody', time=0),
              mido.MetaMessage('set_tempo', tempo=500000, time=0),
              mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0),
              mido.MetaMessage('key_signature', key='C', time=0)]
    now = 0
    for beat in range(16):
        key = {5: 72, 6: None, 7: 76}.get(beat, 65)
        if key is None:
            continue
        start = beat * 480
        track.append(mido.Message('note_on', channel=0, note=key, velocity=90, time=start - now))
        track.append(mido.Message('note_off', channel=0, note=key, velocity=0, time=480))
        now = start + 480
    track.append(mido.MetaMessage('end_of_track', time=0))
    mid.tracks.append(track)
    mid.save(path)


def duet(path):
    mid = mido.MidiFile(type=1, ticks_per_beat=480)
    conductor = mido.MidiTrack()
    conductor += [mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0),
                  mido.MetaMessage('key_signature', key='C', time=0)]
    mid.tracks.append(conductor)
    for name, channel, notes in (('one', 0, ((64, 240), (66, 480))), ('two', 1, ((60, 1920),))):
        track = mido.MidiTrack()
        track.append(mido.MetaMessage('track_name', name=name, time=0))
        for key, length in notes:
            track.append(mido.Message('note_on', channel=channel, note=key, velocity=90, time=0))
            track.append(mido.Message('note_off', channel=channel, note=key, velocity=0, time=length))
        track.append(mido.MetaMessage('end_of_track', time=0))
        mid.tracks.append(track)
    mid.save(path)


def file_notes(path):
    """(tick, key, duration, velocity) of every note as its note-off comes, ticks at 480 a quarter."""
    mid = mido.MidiFile(path)
    scale = 480 / mid.ticks_per_beat
    for chunk in mid.tracks:
        tick = 0
        held = {}
        for msg in chunk:
            tick += msg.time
            if msg.type == 'note_on' and msg.velocity > 0:
                held[(msg.channel, msg.note)] = (tick, msg.velocity)
            elif msg.type in ('note_on', 'note_off') and (msg.channel, msg.note) in held:
                start, velocity = held.pop((msg.channel, msg.note))
                yield round(start * scale), msg.note, round((tick - start) * scale), velocity


def notes(path):
    for note in sorted(file_notes(path)):
        print(*note)


def read(path):
    for start, key, duration, _ in file_notes(path):
        print(start, key, duration)


def measures(path, count, tied=''):
    """With tied "dense" instead, the last measure holds 32 thirty-second notes."""
    mid = mido.MidiFile(type=0, ticks_per_beat=480)
    track = mido.MidiTrack()
    track += [mido.MetaMessage('track_name', name='Scale Study', time=0),
              mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0),
              mido.MetaMessage('set_tempo', tempo=500000, time=0)]
    count = int(count)
    for m in range(count):
        if tied == 'dense' and m == count - 1:
            for n in range(32):
                track.append(mido.Message('note_on', note=60 + n % 8, velocity=90, time=0))
                track.append(mido.Message('note_off', note=60 + n % 8, velocity=0, time=60))
            continue
        for beat, key in enumerate((60, 62, 64, 65)):
            held = 960 if tied == 'tied' and m == count - 1 and beat == 3 else 480
            track.append(mido.Message('note_on', note=key, velocity=90, time=0))
            track.append(mido.Message('note_off', note=key, velocity=0, time=held))
    track.append(mido.MetaMessage('end_of_track', time=0))
    mid.tracks.append(track)
    mid.save(path)


if sys.argv[1] == 'measures':
    measures(*sys.argv[2:])
    sys.exit(0)
{'make': make, 'read': read, 'lyrics': lyrics, 'readlyrics': readlyrics,
 'melody': melody, 'notes': notes, 'duet': duet}[sys.argv[1]](sys.argv[2])
