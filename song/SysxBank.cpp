// System-exclusive banks of a song: registration, data, and the hexadecimal text form.
#include "song/SysxBank.h"

#include "platform/sys/File.h"
#include "song/Seq.h"

#include <cstdio>
#include <new>

// Keeps banks registered in a song's dictionary under their numbers and fills them from memory, a
// file or hexadecimal text. Create registers a bank at once, so a failure after it, as in CopyTo,
// must go through Destroy to take the bank out again. ReadData and ParseHex check for F0 at the
// start and F7 at the end, while AppendData adds bytes unchecked. Framed data written by FormatHex
// can be read back by ParseHex.
CSysxBank* CSysxBank::Create(CSeq* song, int number)
{
    if (!song || song->GetSysxBanks().Contains(number))
        return nullptr;
    CSysxBank* bank = new (std::nothrow) CSysxBank(song);
    if (!bank)
        return nullptr;
    bank->m_number = number;
    if (!song->GetSysxBanks().Add(number, bank)) {
        delete bank;
        return nullptr;
    }
    return bank;
}

void CSysxBank::Destroy(CSysxBank* bank)
{
    if (!bank)
        return;
    if (bank->m_song && bank->m_number != UnregisteredNumber) {
        CSysxBank* registered = nullptr;
        // The pointer is compared too, so that a different bank holding this number stays
        // registered.
        if (bank->m_song->GetSysxBanks().Lookup(bank->m_number, registered) && registered == bank)
            bank->m_song->GetSysxBanks().RemoveKey(bank->m_number);
    }
    delete bank;
}

CSysxBank* CSysxBank::CopyTo(CSeq* other) const
{
    CSysxBank* copy = Create(other, m_number);
    if (!copy)
        return nullptr;
    try {
        copy->m_data = m_data;
    } catch (const std::bad_alloc&) {
        Destroy(copy);
        return nullptr;
    }
    copy->m_name = m_name;
    copy->m_port = m_port;
    copy->m_autoSend = m_autoSend;
    return copy;
}

bool CSysxBank::AppendData(const uint8_t* bytes, int count)
{
    if (count <= 0)
        return true;
    try {
        m_data.insert(m_data.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int CSysxBank::ReadData(CFile& file, uint32_t count)
{
    // An empty read has no first byte, so it must end before m_data[old] is looked at.
    if (count == 0)
        return readNotFramed;
    size_t old = m_data.size();
    try {
        m_data.resize(old + count);
    } catch (const std::bad_alloc&) {
        return readNoMemory;
    }
    if (file.Read(m_data.data() + old, count) != count) {
        m_data.resize(old);
        return readShort;
    }
    // With 6 bytes already held and count 5, this tests index 6 for F0 and index 10 for F7.
    if (m_data[old] != 0xF0 || m_data.back() != 0xF7) {
        m_data.resize(old);
        return readNotFramed;
    }
    return readOk;
}

int CSysxBank::ParseHex(const char* text, int* errorPosition)
{
    std::vector<uint8_t> bytes;
    int value = -1;
    int digits = 0;
    const char* p = text ? text : "";
    for (;; ++p) {
        char c = *p;
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        // Up to two digits gather in value, so a lone digit before a separator is a whole byte: "7
        // " gives 07. Unspaced "F043F7" gives F0, 43, F7.
        if (d >= 0 && digits < 2) {
            value = (value < 0 ? 0 : value * 16) + d;
            ++digits;
            continue;
        }
        bool separator = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
        if (value >= 0 && (separator || d >= 0)) {
            try {
                bytes.push_back(static_cast<uint8_t>(value));
            } catch (const std::bad_alloc&) {
                return parseNoMemory;
            }
            value = -1;
            digits = 0;
            if (d >= 0) {
                // A third digit starts the next byte.
                value = d;
                digits = 1;
                continue;
            }
        }
        if (c == '\0')
            break;
        if (!separator) {
            if (errorPosition)
                *errorPosition = static_cast<int>(p - text);
            return parseBadChar;
        }
    }
    if (bytes.empty() || bytes.front() != 0xF0)
        return parseNoF0;
    if (bytes.back() != 0xF7)
        return parseNoF7;
    // Bytes are collected aside and swapped in only here, so a failed parse leaves the old data
    // intact.
    m_data.swap(bytes);
    return parseOk;
}

int CSysxBank::HexTextLength(int bytesPerLine) const
{
    if (bytesPerLine < 4)
        bytesPerLine = 4;
    int length = GetLength();
    // Three characters per byte, a CR LF after each full line and a terminator: 20 bytes at 8 per
    // line need 60 + 4 + 1 = 65.
    return length * 3 + (length / bytesPerLine) * 2 + 1;
}

std::string CSysxBank::FormatHex(int bytesPerLine) const
{
    if (bytesPerLine < 4)
        bytesPerLine = 4;
    std::string text;
    text.reserve(static_cast<size_t>(HexTextLength(bytesPerLine)));
    char buf[4];
    for (size_t i = 0; i < m_data.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", m_data[i]);
        text += buf;
        if ((i + 1) % static_cast<size_t>(bytesPerLine) == 0)
            text += "\r\n";
    }
    return text;
}

void CSysxBank::FreeData()
{
    m_data.clear();
    // clear() alone would keep the allocation.
    m_data.shrink_to_fit();
}
