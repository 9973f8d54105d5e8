// The engine's transport: here its open and close, which bring the whole MIDI engine up at
// program start (settings file, sequencer core, audio engine, threads, devices and ports,
// instrument tables) and take it down at exit.
#pragma once

#include <cstdint>

class CSeq;
class ISeqCore;
class CSysEvent;

class CTransport {
public:
    // Results of OnOpen; the application shows the string of the result (none for 0).
    enum EOpenResult { openOk = 0, openAlready = 1, openAudioDllMissing = 2, openAudioDllBad = 3,
                       openAudioNoMemory = 4, openAudioHardware = 5, openFailed = 6 };
    static int OpenResultStringId(int result);

    // driver: the audio driver library ("" for the default device layer).
    static int OnOpen(const char* audioDriver);
    static void OnClose();
    static bool IsOpen();

    // The core while the engine is open (null otherwise).
    static ISeqCore* GetCore();
    // Path of "RODOVI.INI" in the program folder; "" before the first open.
    static const char* GetIniPath();
    static CSysEvent* GetPlayDataEvent();
    static CSysEvent* GetInputEvent();

    // The song the core's callback converts times for (the play song; null for none).
    static void SetCallbackSong(CSeq* song);
    // Rounds an SMPTE frame count up to the next sixteenth note of the song: its tick and frames.
    static void SmpteToNextSixteenth(const CSeq& song, int32_t& frames, int32_t& tick);
};

// Called by the core: message 1 converts an SMPTE frame count (a) to the tick of the next
// sixteenth (b) and writes that tick's frame count back to a. Always 0.
int32_t seq16CallbackProc(uint32_t message, void* a, void* b);
