// Groove files: named patterns in the current format (a signed header, then records of any size
// with lengths, velocities and stored settings) or the legacy one (fixed 66-byte records of timing
// only). Files are read whole, bounded by what they hold, and rewritten through a temporary file
// in the same folder that replaces the old one only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editing/GroovePattern.h"

// The bytes of one groove file and a read position.
class CGrooveReader {
public:
    CGrooveReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t GetPosition() const { return m_pos; }
    void SetPosition(size_t pos) { m_pos = pos <= m_size ? pos : m_size; }
    size_t Left() const { return m_size - m_pos; }
    // Whole reads only: false (position unchanged) when fewer bytes are left.
    bool Read(void* out, size_t count);
    bool ReadU8(uint8_t& v);
    bool ReadU16(uint16_t& v);
    bool ReadI16(int16_t& v);

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

constexpr int kGrooveFileVersion = 1;
constexpr size_t kLegacyGrooveRecord = 66;
constexpr int kLegacyGrooveSteps = 56;
constexpr uint32_t kLegacyGroovePpq = 192;
// Files beyond this size are not groove files; they are not read.
constexpr size_t kMaxGrooveFileSize = 64u << 20;

// True for the current format (version given) with the position after its header; otherwise the
// position is where it was, the version 0, and the file is taken as legacy.
bool DetectGrooveFormat(CGrooveReader& in, int* version);
// One record, converted to the timebase (0 keeps the pattern's own); null at the end of the file
// or on a bad record (a read error pending where the record could not be read).
GroovePatternPtr ReadGrooveRecord(CGrooveReader& in, uint32_t timebase);
GroovePatternPtr ReadLegacyGrooveRecord(CGrooveReader& in, uint32_t timebase);
// Every record of the bytes in their format, without conversion.
std::vector<GroovePatternPtr> ReadGrooveRecords(const uint8_t* data, size_t size, bool* current, int* version);

// Appends one record; false (nothing appended) when the pattern cannot be stored in that format.
bool WriteGrooveRecord(std::vector<uint8_t>& out, const GroovePattern& pattern);
bool WriteLegacyGrooveRecord(std::vector<uint8_t>& out, const GroovePattern& pattern);
// Works out the storage widths into the pattern's flags; false when a value fits no width.
bool ComputeGrooveFlags(GroovePattern& pattern);

// The pattern of that name (exact, case-sensitive) in the file, at the timebase; null when none.
GroovePatternPtr ReadGroovePattern(const std::string& path, const std::string& name, uint32_t timebase);
// The names of the file's records that have one, in file order (none for a missing file).
std::vector<std::string> ListGroovePatterns(const std::string& path);
// Calls back with the full path and the path relative to the folder for every file matching the
// pattern ("*.grv") in folder/subfolder, and with recurse in its subfolders; answers the count.
int ScanGrooveFolder(const std::string& folder, const std::string& subfolder, const std::string& pattern,
                     const std::function<void(const std::string& path, const std::string& relative)>& callback,
                     bool recurse);
// The groove folder's path joined with a file name whose extension becomes ".grv". The name may
// hold subfolders below the folder ("sub/b" or "sub\b"); an absolute name or a ".." part gives "".
std::string MakeGrooveFilePath(const std::string& folder, const std::string& file);
// Whether the file opens, its format, and whether it holds a record of that name (any record when
// the name is empty).
void GroovePatternExists(const std::string& path, const std::string& name, bool* fileExists, bool* current,
                         bool* nameExists);

enum ELegacyFit { legacyFits, legacyTooLarge, legacyLosesData };
ELegacyFit CheckLegacyFit(const GroovePattern& pattern);

// Asked before a file of a newer version is rewritten in this version; null refuses.
using GrooveConfirmNewer = std::function<bool(const std::string& path)>;
// Adds the pattern to the file or replaces the first record of its name; creates the file when
// missing. True when the file then holds the pattern.
bool WriteGroovePattern(const std::string& path, const GroovePattern& pattern, bool currentFormat,
                        const GrooveConfirmNewer& confirmNewer = {});
// Removes every record of that name; the file disappears when none is left.
bool DeleteGroovePattern(const std::string& path, const std::string& name, const GrooveConfirmNewer& confirmNewer = {});
