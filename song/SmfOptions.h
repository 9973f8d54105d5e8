// Options of the Standard MIDI File reader and writer, read once per program run from section
// "Options" of the engine's settings file "RODOVI.INI".
#pragma once

struct SmfOptions {
    int rolandStyleLyrics = 1;   // lyric syllables without hyphens, word ends as a trailing blank
    int generalMidiSmfs = 1;     // writer: reset lead-in; reader: resets in the set-up phase
    int useSysxBanksInSetup = 1; // reader: set-up system exclusive goes to banks
    int bankSysxInSameBeat = 1;  // reader: messages within a beat join one bank
    int forceGmSystem = 0;       // reader: behave as if a reset had been seen
    int useCableMetaEvents = 1;  // writer: port meta events (FF 21)
    int lyricTrack = 3;          // reader: format-0 lyric track, stored as the key's value minus 1

    // The options of this run, read on first use.
    static const SmfOptions& Get();
    // Replaces the options of this run (tests, and a settings dialog that changed the file).
    static void Set(const SmfOptions& options);
    // Reads them from the settings file; booleans become 0 or 1, the lyric track 0..255.
    static SmfOptions Read();
};
