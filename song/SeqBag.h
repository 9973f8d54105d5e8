// CSeqBag: one named block of data that a part of the program keeps with a song.
#pragma once

#include <cstdint>

class CFile;

class CSeqBag {
public:
    enum { NameField = 32 }; // the name's fixed field, terminator included

    static CSeqBag* Create();
    static void Destroy(CSeqBag* bag);

    // Copies at most 31 characters; reads no further than the 32-byte field of a file even when
    // that field has no terminator.
    void SetName(const char* name);
    const char* GetName() const { return m_name; }
    int GetLength() const { return m_length; }
    const uint8_t* GetData() const { return m_data; }

    bool SetData(const void* data, int length);
    // Reads exactly length bytes into an item without data; false (and no data) otherwise.
    bool ReadData(CFile& file, int length);
    void Free();

private:
    CSeqBag() = default;
    ~CSeqBag() { Free(); }
    CSeqBag(const CSeqBag&) = delete;
    CSeqBag& operator=(const CSeqBag&) = delete;

    char m_name[NameField] = {};
    int m_length = 0;
    uint8_t* m_data = nullptr;
};
