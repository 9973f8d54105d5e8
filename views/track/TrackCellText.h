// The texts the track grid shows in a track's cells, read from the song.
#pragma once

#include <cstdint>
#include <string>

class CSeq;
class IPlayTransport;
class CTrack;

// Where a track records from: its audio input, its MIDI input channels, the current track's
// "MIDI Omni" default, or nothing.
enum ESourceKind { SourceAudio = 0, SourceMidi = 1, SourceCurrentOmni = 2, SourceNone = 3 };

// The text of a cell of the given column kind for an existing track; "" for the kinds drawn
// as pictures (number, toggles) and for kinds the grid does not know.
std::string FormatTrackCellText(int kind, CTrack* track);
// "%d-" with port + 1, then the assigned instrument's name, or the port's name when the
// default instrument serves it (always for channel -1), as the transport's ports name it.
std::string FormatPortName(const IPlayTransport& transport, int port, int channel);
// "MIDI Omni" with the omni bit, else "MIDI Chn." and " %d," for each channel bit, the last
// comma dropped.
std::string FormatMidiSource(uint32_t mask);
// The source of track number t of the song; value gets the input or the channel mask.
ESourceKind GetSourceKind(CSeq* song, int track, int currentTrack, int32_t& value);
// The source cell's text (the audio input's description as the transport gives it, the MIDI
// channels, "MIDI Omni").
std::string FormatSourceText(ESourceKind kind, int32_t value, const IPlayTransport& transport);
