// A numbered bank of system-exclusive data kept with a song: one or more F0 ... F7 messages for
// one output port, sent on request, at load when marked, or when playback reaches a reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFile;
class CSeq;

class CSysxBank {
public:
    enum { UnregisteredNumber = -666 };
    enum EReadResult { readOk = 0, readNoMemory = 1, readShort = 2, readNotFramed = 3 };
    enum EParseResult { parseOk = 0, parseNoF0 = 1, parseNoF7 = 2, parseNoMemory = 3, parseBadChar = 4 };

    // A new bank registered in the song under the number; null when the number is taken or
    // memory runs out.
    static CSysxBank* Create(CSeq* song, int number);
    // Removes the bank from its song and deletes it; null is ignored.
    static void Destroy(CSysxBank* bank);
    // Deletes a bank while its song empties its own dictionary (the song's host calls it).
    static void DeleteWithSong(CSysxBank* bank) { delete bank; }
    // A bank of the same number and contents in another song; null on failure.
    CSysxBank* CopyTo(CSeq* other) const;

    CSeq* GetSeq() const { return m_song; }
    int GetNumber() const { return m_number; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int GetPort() const { return m_port; }
    void SetPort(int port) { m_port = port; }
    // The send-on-load mark kept with the bank in song files.
    int GetAutoSend() const { return m_autoSend; }
    void SetAutoSend(int mark) { m_autoSend = mark; }
    int GetLength() const { return static_cast<int>(m_data.size()); }
    const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

    // Grows the data by count bytes at its end; false when out of memory.
    bool AppendData(const uint8_t* bytes, int count);
    // Appends count bytes read from a file: readOk when they begin with F0 and the whole data ends
    // with F7; on readShort and readNotFramed the data returns to its old length.
    int ReadData(CFile& file, uint32_t count);
    // Replaces the data with the bytes written as hexadecimal text.
    int ParseHex(const char* text, int* errorPosition);
    int HexTextLength(int bytesPerLine) const;
    std::string FormatHex(int bytesPerLine) const;
    void FreeData();

private:
    explicit CSysxBank(CSeq* song) : m_song(song) {}
    ~CSysxBank() = default;
    CSysxBank(const CSysxBank&) = delete;
    CSysxBank& operator=(const CSysxBank&) = delete;

    CSeq* m_song;
    std::string m_name;
    int m_number = UnregisteredNumber;
    int m_autoSend = 0;
    int m_port = 0;
    std::vector<uint8_t> m_data;
};
