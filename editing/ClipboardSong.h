// The program's clipboard: one process-wide scratch song that Copy and Cut fill and Paste reads,
// with the length, measure count and flags that tell Paste what it holds. It can be written as a
// file image in the three clipboard formats and filled from a dropped file image.
#pragma once

#include <cstdint>

class CFile;
class CSeq;

// The three clipboard formats, numbered by RegisterClipboardFormats.
enum EClipboardFormat { cfNone = 0 };
extern const char* const kClipboardFormatNative;    // "CF_TUNEMILL_40"
extern const char* const kClipboardFormatOld;       // "CF_RODOVI"
extern const char* const kClipboardFormatSmf;       // "Standard MIDI File"
// The numbers given to the formats at start-up; 0 before.
extern int g_cfNative;
extern int g_cfOld;
extern int g_cfSmf;
void RegisterClipboardFormats();
// The number of a format name, 0 for a name that is not ours.
int ClipboardFormatByName(const char* name);

class CClipboardSong {
public:
    static CClipboardSong& Get();

    void Clear();
    // An empty song at the timebase, bit depth and sample rate of active; "Out of memory." and
    // false when it cannot be made. Callers clear first.
    bool Create(CSeq* active);
    bool HasData() const { return m_song != nullptr; }
    // Loads a song file image (native, Standard MIDI or RIFF MIDI) in place of the contents.
    bool LoadFromFile(CFile& file, CSeq* active);
    // Writes the song in one of the three formats; false for another format or a failed save.
    bool Render(int format, CFile& file);
    // Called after every Copy or Cut that filled the clipboard.
    void NotifyFilled() {}

    CSeq* GetSong() const { return m_song; }
    int32_t GetLength() const { return m_length; }
    void SetLength(int32_t length) { m_length = length; }
    int32_t GetMeasureCount() const { return m_measureCount; }
    void SetMeasureCount(int32_t count) { m_measureCount = count; }
    bool GetTempoIncluded() const { return m_tempoIncluded != 0; }
    void SetTempoIncluded(bool on) { m_tempoIncluded = on; }
    bool GetMeterKeyIncluded() const { return m_meterKeyIncluded != 0; }
    void SetMeterKeyIncluded(bool on) { m_meterKeyIncluded = on; }
    // Whether any clip of the clipboard holds audio events.
    bool HasAudio() const;

private:
    CClipboardSong() = default;
    ~CClipboardSong();
    CClipboardSong(const CClipboardSong&) = delete;
    CClipboardSong& operator=(const CClipboardSong&) = delete;

    CSeq* m_song = nullptr;
    int32_t m_length = 0;
    int32_t m_measureCount = 0;
    int32_t m_tempoIncluded = 0;
    int32_t m_meterKeyIncluded = 0;
};
