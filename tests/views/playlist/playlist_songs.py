"""Songs for the play-list tests, written by python3-mido: each one note from the first tick,
held for the seconds given, at 120 quarter notes a minute.

    playlist_songs.py PATH NOTE SECONDS [PATH NOTE SECONDS ...]
"""
import sys

import mido

args = sys.argv[1:]
if not args or len(args) % 3:
    sys.exit(__doc__)
for i in range(0, len(args), 3):
    path, note, seconds = args[i], int(args[i + 1]), float(args[i + 2])
    mid = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    mid.tracks.append(track)
    track.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
    track.append(mido.Message('note_on', channel=0, note=note, velocity=100, time=0))
    track.append(mido.Message('note_off', channel=0, note=note, velocity=0, time=round(seconds * 960)))
    track.append(mido.MetaMessage('end_of_track', time=0))
    mid.save(path)
