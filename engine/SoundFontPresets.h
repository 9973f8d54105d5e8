// The presets a song chooses on the built-in SoundFont synthesizers, loaded before it plays: a
// synthesizer holds only the samples of presets asked for, and a program change that found its
// preset unloaded would read the samples on the audio thread.
#pragma once

class CMidiPorts;
class CSeq;
class ISeqCore;

// Asks each synthesizer behind the engine's MIDI output ports to load the presets that the song's
// patches (tracks' own and patch events) and bank selects choose there, on its own thread; the
// start of playback waits for them. With replace, presets only earlier songs chose are let go.
void PreloadSongPresets(ISeqCore& core, const CMidiPorts& ports, const CSeq& song, bool replace);
