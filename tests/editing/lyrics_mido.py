#!/usr/bin/python3
"""The lyrics of a MIDI file as python3-mido reads them, for the lyrics tests.

  lyrics FILE   one line per syllable: track name, absolute tick, the text as JSON (UTF-8), read
                back from the file's karaoke form (a word's last syllable ends with a space, the
                others with nothing, a line break is a lyric "\r" or "\n" of its own)
  notes FILE    one line per note-on: track name, absolute tick
  ppq FILE      the file's ticks per quarter note
  words FILE    abc2midi's words, which it writes as text events in karaoke form ('/' starts a
                verse, '\\' a line, a leading space a word) on the track of the notes (where its
                comments lie at tick 0), in the form of `lyrics`
"""
import json
import sys

import mido


def walk(path):
    midi = mido.MidiFile(path)
    for track in midi.tracks:
        name = ''
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == 'track_name':
                name = msg.name
            yield name, tick, msg


def lyrics(path):
    found = []
    for name, tick, msg in walk(path):
        if msg.type != 'lyrics':
            continue
        text = msg.text.encode('latin-1').decode('utf-8', 'replace')
        if text in ('\r', '\n'):
            if found and found[-1][0] == name:
                found[-1][2] += '\n'
            continue
        text = text[:-1] if text.endswith(' ') else text + '-'
        found.append([name, tick, text])
    for name, tick, text in found:
        print('%s\t%d\t%s' % (name, tick, json.dumps(text)))


def words(path):
    found = []
    for track in mido.MidiFile(path).tracks:
        if not any(msg.type == 'note_on' for msg in track):
            continue
        name, tick = '', 0
        for msg in track:
            tick += msg.time
            if msg.type == 'track_name':
                name = msg.name
            if msg.type != 'text' or tick == 0:
                continue
            text = msg.text
            brk = text[:1] in ('/', '\\')
            text = text.lstrip('/\\')
            word = brk or text.startswith(' ')
            if found:
                if brk:
                    found[-1][2] += '\n'
                elif not word:
                    found[-1][2] += '-'
            found.append([name, tick, text.strip(' ')])
    for name, tick, text in found:
        print('%s\t%d\t%s' % (name, tick, json.dumps(text)))


def notes(path):
    for name, tick, msg in walk(path):
        if msg.type == 'note_on' and msg.velocity > 0:
            print('%s\t%d' % (name, tick))


{'lyrics': lyrics, 'notes': notes, 'words': words,
 'ppq': lambda path: print(mido.MidiFile(path).ticks_per_beat)}[sys.argv[1]](sys.argv[2])
