// The audio store: the wave files in the audio folder ("WavFileFolder") that clips point into.
// The engine writes new files only there, each under an identity that is never used again, and
// reads the files a project names wherever they are.
#pragma once

#include <cstdint>
#include <string>

#include "audio/AudStoreFile.h"

class CAudStore {
public:
    // The audio folder new files are written to; empty: none, and nothing is written. Read by
    // every writer on whatever thread it runs.
    static void SetFolder(const std::string& folder);
    static std::string GetFolder();

    // "hd-0000002a.wav" for identity 42; ParseFileName reads it back (without regard to case).
    static std::string FileName(uint32_t id);
    static bool ParseFileName(const std::string& name, uint32_t& id);
    // Whether a path lies directly in the audio folder (the only files the engine may delete).
    static bool IsInFolder(const std::string& path);

    // Deletes a file the store wrote that no clip is to use any more (a mix an export has read):
    // only a file directly in the audio folder under a store name. Its identity still is never
    // handed out again in that folder. False when it was not such a file or could not be deleted.
    static bool Remove(const std::string& path);

    // The one object of a file that clips share: made once per path and format.
    static AudStoreFilePtr Open(const std::string& path, const SAudWaveInfo& info);

    // Writes one new store file; Commit puts it in place under its identity. A writer that is
    // not committed removes what it wrote.
    class CWriter {
    public:
        CWriter() = default;
        ~CWriter();
        CWriter(const CWriter&) = delete;
        CWriter& operator=(const CWriter&) = delete;

        // False without an audio folder, or when the file cannot be made (error set).
        bool Create(int channels, int rate, int format);
        bool Write(const double* frames, int64_t count);
        // Frames as bytes in the layout of a reader's HasRawLayout, for a file of the same format.
        bool WriteRaw(const void* frames, int64_t count);
        // The finished file, left to be synced when a project first names it
        // (CAudStoreFile::MakeDurable); null when a write or the close failed (error set: disk full).
        AudStoreFilePtr Commit();
        int GetFormat() const { return m_info.format; }
        int GetChannels() const { return m_info.channels; }

    private:
        void Discard();

        CAudWaveWriter m_writer;
        std::string m_temp;
        std::string m_path;
        SAudWaveInfo m_info;
        bool m_open = false;
    };

private:
    static uint32_t NewId(const std::string& folder);
};
