// The round-trip property of the song files: whatever a reader accepts into a song, the writer
// writes in a form the reader reads back to the same song. One check per pair of formats; each
// aborts with both songs on standard error when the property fails, and ignores input that does
// not load as its source format.
//
// MIDI file to native and native to native compare the loaded song with the reloaded one, and
// the second save must give the bytes of the first. Clips without events do not count (a project
// file does not store them; they hold nothing that plays).
//
// Where the target format cannot hold everything, the first save normalises, so those pairs
// compare the song after the second save with the song after the third, and the third save's
// bytes with the second's:
// - MIDI file to native, when a marker, track or clip name is longer than the project file's
//   counted strings of 255 bytes hold (as the name is written there): the first save cuts it;
// - native to older native: the older version merges each track's clips into one and has no
//   room for audio, notation symbols (expression, hairpin, chord), inline system-exclusive data
//   and the other things its writer leaves out;
// - MIDI file to MIDI file: the writer applies track settings (channel, key, velocity and time
//   offsets) to the events, writes one chunk per track (format 1) or one for the file (format 0,
//   whose tracks are then the channels), drops event kinds a MIDI file has no event for, and a
//   reset lead-in moves the music. The reader then applies its rules to the song in its new
//   places (set-up events become track settings, early texts move into the information text,
//   line breaks become CR LF, a track left without events stays empty), which can change the song
//   once more on the second save.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ERoundTrip { SmfToNative, NativeToNative, NativeToOlder, SmfToSmf0, SmfToSmf1 };

void CheckRoundTrip(ERoundTrip pair, const uint8_t* data, size_t size);
