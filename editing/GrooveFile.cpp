/*
 * Reads and writes files of groove patterns in two formats: the current one, with a signature and
 * records of variable length, and the legacy one, with fixed-size records and no signature.
 * DetectGrooveFormat runs first and leaves the reader where the matching record reader must begin.
 * The record readers turn either format into a GroovePattern and return null both at the end and
 * on failure, so callers that must tell these apart look at the groove error and the bytes left.
 * Changing a file means reading its records, building the new contents in memory and storing them
 * in one step.
 */
#include "editing/GrooveFile.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/sys/File.h"

namespace fs = std::filesystem;

namespace {

const uint8_t kSignature[16] = {'T', 'u', 'n', 'e', 'm', 'i', 'l', 'l', ' ', 'G', 'r', 'o', 'o', 'v', 'e', 0x1A};

// New deltas at another timebase by running sums, so that rounding does not accumulate.
void ConvertDeltas(std::vector<GrooveStep>& steps, uint64_t oldPpq, uint64_t newPpq)
{
    uint64_t s = 0, u = 0;
    for (GrooveStep& step : steps) {
        s += step.delta * newPpq;
        uint64_t delta = (s - u) / oldPpq;
        u += delta * oldPpq;
        step.delta = static_cast<uint32_t>(std::min<uint64_t>(delta, UINT32_MAX));
    }
}

// Halves round away from zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3. This holds for a
// positive c, and the result is clamped to 32 bits.
int32_t MulDivRound(int64_t a, int64_t b, int64_t c)
{
    int64_t p = a * b;
    int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// The grid position of step i in ticks, computed wide.
int64_t GridOffset(const GroovePattern& p, size_t i)
{
    uint64_t divisions = p.divisions ? p.divisions : 4;
    return static_cast<int64_t>(static_cast<uint64_t>(i) * p.ppq * 4 / divisions);
}

// Writes the low byte first and drops anything above 16 bits, so a value that must survive has to
// be checked beforehand.
void PutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The size and file type are checked before loading, so an oversized file or a directory fails
// without being read.
bool ReadFile(const std::string& path, std::vector<uint8_t>& data)
{
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec || size > kMaxGrooveFileSize || !fs::is_regular_file(path, ec))
        return false;
    return ReadWholeFile(path, data);
}

// A record without a name never matches, not even an empty name.
bool NameMatches(const GroovePattern& p, const std::string& name)
{
    return p.hasName && p.name == name;
}

} // namespace

// Takes all the bytes or none: on failure the position stays where it was. Comparing with the
// bytes left, instead of adding to the position, cannot overflow.
bool CGrooveReader::Read(void* out, size_t count)
{
    if (count > Left())
        return false;
    if (count)
        std::memcpy(out, m_data + m_pos, count);
    m_pos += count;
    return true;
}

bool CGrooveReader::ReadU8(uint8_t& v)
{
    return Read(&v, 1);
}

bool CGrooveReader::ReadU16(uint16_t& v)
{
    uint8_t b[2];
    if (!Read(b, 2))
        return false;
    // Putting the value together from bytes gives the same result on a machine of either byte
    // order.
    v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool CGrooveReader::ReadI16(int16_t& v)
{
    uint16_t u;
    if (!ReadU16(u))
        return false;
    v = static_cast<int16_t>(u);
    return true;
}

// The header is the signature, a version and the length of an extra block, which is skipped
// unread. Without a valid header the position is put back, because the legacy reader tests for
// position 0 to recognise the first record.
bool DetectGrooveFormat(CGrooveReader& in, int* version)
{
    size_t start = in.GetPosition();
    uint8_t sig[16];
    uint16_t ver = 0, extra = 0;
    if (in.Read(sig, 16) && std::memcmp(sig, kSignature, 16) == 0 && in.ReadU16(ver) && in.ReadU16(extra)
        && extra <= in.Left()) {
        in.SetPosition(in.GetPosition() + extra);
        if (version)
            *version = ver;
        return true;
    }
    in.SetPosition(start);
    if (version)
        *version = 0;
    return false;
}

// A record holds the name, five words (timebase, length, divisions, flags, step count), six
// settings words if flagged, the steps and the description. The lengths are signed 16-bit values,
// so negative ones are refused. A timebase of 0 keeps the record's own.
GroovePatternPtr ReadGrooveRecord(CGrooveReader& in, uint32_t timebase)
{
    if (in.Left() == 0)
        return nullptr;
    auto readError = [] {
        SetGrooveError(grooveErrRead);
        return nullptr;
    };
    int16_t nameLength = 0;
    if (!in.ReadI16(nameLength) || nameLength < 0 || static_cast<size_t>(nameLength) > in.Left())
        return readError();
    std::string name(static_cast<size_t>(nameLength), '\0');
    in.Read(name.data(), name.size());
    uint16_t head[5];
    for (uint16_t& h : head)
        if (!in.ReadU16(h))
            return readError();
    uint16_t settings[6] = {};
    uint32_t flags = head[3];
    if (flags & grvSettings)
        for (uint16_t& s : settings)
            if (!in.ReadU16(s))
                return readError();
    // The flags fix one size for all steps: 16-bit deltas with byte durations and velocities take
    // 2 + 1 + 1 = 4 bytes. The 16-bit duration flag wins if both duration flags are set.
    size_t stepSize = (flags & grvDelta16 ? 2 : 1) + (flags & grvDuration16 ? 2 : flags & grvDurations ? 1 : 0)
                      + (flags & grvVelocities ? 1 : 0);
    uint32_t count = head[4];
    // A count beyond the bytes left is a record cut short: no pattern, and nothing allocated.
    if (static_cast<size_t>(count) * stepSize > in.Left())
        return nullptr;
    GroovePatternPtr p = NewGroovePattern(head[0], head[1], head[2], count, nullptr, nullptr);
    if (!p)
        return nullptr;
    p->flags = flags;
    if (nameLength > 0) {
        p->hasName = true;
        p->name = std::move(name);
    }
    if (flags & grvSettings) {
        p->resolution = settings[0];
        p->window = settings[1];
        p->choice = settings[2];
        p->timeStrength = settings[3];
        p->durationStrength = settings[4];
        p->velocityStrength = settings[5];
    }
    // The reads in this loop go unchecked because the size test above has already covered every
    // step.
    for (uint32_t i = 0; i < count; ++i) {
        GrooveStep& step = p->steps[i];
        int32_t value = 0;
        if (flags & grvDelta16) {
            uint16_t v = 0;
            in.ReadU16(v);
            // Relative values are signed distances from the grid, absolute ones are unsigned: the
            // byte 0xFB means -5 in the first case and 251 in the second.
            value = flags & grvGridRelative ? static_cast<int16_t>(v) : v;
        } else {
            uint8_t v = 0;
            in.ReadU8(v);
            value = flags & grvGridRelative ? static_cast<int8_t>(v) : v;
        }
        // At 480 ticks and 16 divisions, step 2 has its grid position at 240, so a stored -5 gives
        // a delta of 235. The clamp keeps a negative sum from wrapping to a huge unsigned value.
        if (flags & grvGridRelative)
            step.delta = static_cast<uint32_t>(
                std::clamp<int64_t>(GridOffset(*p, i) + value, 0, UINT32_MAX));
        else
            step.delta = static_cast<uint32_t>(value);
        if (flags & grvDuration16) {
            uint16_t d = 0;
            in.ReadU16(d);
            step.duration = d;
        } else if (flags & grvDurations) {
            uint8_t d = 0;
            in.ReadU8(d);
            step.duration = d;
        }
        if (flags & grvVelocities)
            in.ReadU8(step.velocity);
    }
    int16_t descriptionLength = 0;
    if (!in.ReadI16(descriptionLength))
        return nullptr;
    if (descriptionLength < 0)
        return readError();
    if (static_cast<size_t>(descriptionLength) > in.Left())
        return nullptr;
    if (descriptionLength > 0) {
        p->hasDescription = true;
        p->description.resize(static_cast<size_t>(descriptionLength));
        in.Read(p->description.data(), p->description.size());
    }
    if (timebase && timebase != p->ppq) {
        // Deltas of a pattern without a timebase cannot be converted.
        if (p->ppq == 0)
            return readError();
        // The resolution is scaled in the same ratio as the deltas: 120 at 480 becomes 240 at 960.
        // The pattern's timebase is replaced last because both conversions still need the old one.
        ConvertDeltas(p->steps, p->ppq, timebase);
        p->resolution = MulDivRound(p->resolution, timebase, p->ppq);
        p->ppq = timebase;
    }
    return p;
}

namespace {

// With no signature to go by, the step sum serves as the check. Byte 0 is the length, byte 1 the
// divisions, and 768 is four quarter notes of 192 units: length 8 at 16 divisions requires the
// steps to add up to 384. Zero divisions are refused before the division.
bool LegacyRecordValid(const uint8_t* r)
{
    if (r[1] == 0)
        return false;
    uint32_t sum = 0;
    for (int i = 0; i < kLegacyGrooveSteps; ++i)
        sum += r[10 + i];
    return sum == static_cast<uint32_t>(r[0]) * 768 / r[1];
}

} // namespace

GroovePatternPtr ReadLegacyGrooveRecord(CGrooveReader& in, uint32_t timebase)
{
    if (in.Left() == 0)
        return nullptr;
    uint8_t r[kLegacyGrooveRecord];
    bool first = in.GetPosition() == 0;
    if (!in.Read(r, sizeof r)) {
        SetGrooveError(grooveErrRead);
        return nullptr;
    }
    if (!LegacyRecordValid(r) && first) {
        // Some files carry a 128-byte header before the first record.
        in.SetPosition(128);
        if (in.Left() == 0)
            return nullptr;
        if (!in.Read(r, sizeof r)) {
            SetGrooveError(grooveErrRead);
            return nullptr;
        }
    }
    // A record of length 0 whose steps are all 0 would pass the sum check, so zero fields are
    // refused separately. Byte 2 is the first character of the name.
    if (!LegacyRecordValid(r) || r[0] == 0 || r[1] == 0 || r[2] == 0)
        return nullptr;
    // The name is a fixed field of eight bytes without a terminator, so the padding is stripped
    // from its end.
    std::string name(reinterpret_cast<const char*>(r + 2), 8);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
        name.pop_back();
    if (name.empty())
        return nullptr;
    // The format stores no step count, so the last nonzero byte decides it: 48, 0, 48 followed by
    // zeros gives three steps, with the inner zero kept.
    int count = 0;
    for (int i = 0; i < kLegacyGrooveSteps; ++i)
        if (r[10 + i])
            count = i + 1;
    uint32_t ppq = timebase ? timebase : kLegacyGroovePpq;
    GroovePatternPtr p = NewGroovePattern(ppq, r[0], r[1], static_cast<uint32_t>(count), name.c_str(), nullptr);
    if (!p)
        return nullptr;
    for (int i = 0; i < count; ++i)
        p->steps[i].delta = r[10 + i];
    if (ppq != kLegacyGroovePpq)
        ConvertDeltas(p->steps, kLegacyGroovePpq, ppq);
    return p;
}

// Timebase 0 leaves each record at its own resolution. Reading ends at the first record that
// yields no pattern, and the ones before it are still returned; the groove error is left for the
// caller.
std::vector<GroovePatternPtr> ReadGrooveRecords(const uint8_t* data, size_t size, bool* current, int* version)
{
    CGrooveReader in(data, size);
    int ver = 0;
    bool isCurrent = DetectGrooveFormat(in, &ver);
    if (current)
        *current = isCurrent;
    if (version)
        *version = ver;
    std::vector<GroovePatternPtr> out;
    while (GroovePatternPtr p = isCurrent ? ReadGrooveRecord(in, 0) : ReadLegacyGrooveRecord(in, 0))
        out.push_back(std::move(p));
    return out;
}

// Picks the narrowest widths that hold every step, so one large value widens that field for all of
// them. The width flags are cleared first, which lets WriteGrooveRecord call this again after a
// failed attempt. False means that some value does not fit in 16 bits or lies before its grid
// position.
bool ComputeGrooveFlags(GroovePattern& p)
{
    p.flags &= ~static_cast<uint32_t>(grvDelta16 | grvDurations | grvDuration16 | grvVelocities);
    bool relative = p.flags & grvGridRelative;
    for (size_t i = 0; i < p.steps.size(); ++i) {
        const GrooveStep& s = p.steps[i];
        int64_t value = s.delta;
        if (relative) {
            value -= GridOffset(p, i);
            if (value < 0 || value > 32767)
                return false;
            // The limit is 127 because relative bytes are read back as signed: 130 in one byte
            // would return as -126.
            if (value > 127)
                p.flags |= grvDelta16;
        } else {
            if (value > 65535)
                return false;
            if (value > 255)
                p.flags |= grvDelta16;
        }
        if (s.duration) {
            if (s.duration > 65535)
                return false;
            p.flags |= grvDurations;
            if (s.duration > 255)
                p.flags |= grvDuration16;
        }
        if (s.velocity)
            p.flags |= grvVelocities;
    }
    return true;
}

bool WriteGrooveRecord(std::vector<uint8_t>& out, const GroovePattern& pattern)
{
    // Working on a copy leaves the caller's flags alone, even when the relative form is given up.
    GroovePattern p = pattern;
    p.flags |= 0xC008;
    // Relative form fails if a step lies before its grid position or too far after it; absolute
    // form is then tried before giving up.
    if (!ComputeGrooveFlags(p)) {
        p.flags &= ~static_cast<uint32_t>(grvGridRelative);
        if (!ComputeGrooveFlags(p))
            return false;
    }
    // Name and description stop at 32767 because their lengths are read back as signed 16-bit
    // values; the other fields are unsigned.
    if (p.name.size() > 32767 || p.description.size() > 32767 || p.ppq > 65535 || p.length > 65535
        || p.divisions > 65535 || p.steps.size() > 65535)
        return false;
    std::vector<uint8_t> rec;
    std::string name = p.hasName ? p.name : std::string();
    PutU16(rec, static_cast<uint32_t>(name.size()));
    rec.insert(rec.end(), name.begin(), name.end());
    for (uint32_t v : {p.ppq, p.length, p.divisions, p.flags & 0xFFFF, p.GetCount()})
        PutU16(rec, v);
    for (int32_t v : {p.resolution, p.window, p.choice, p.timeStrength, p.durationStrength, p.velocityStrength})
        PutU16(rec, static_cast<uint32_t>(v));
    bool relative = p.flags & grvGridRelative;
    for (size_t i = 0; i < p.steps.size(); ++i) {
        const GrooveStep& s = p.steps[i];
        int64_t value = relative ? s.delta - GridOffset(p, i) : s.delta;
        if (p.flags & grvDelta16)
            PutU16(rec, static_cast<uint32_t>(value));
        else
            rec.push_back(static_cast<uint8_t>(value));
        if (p.flags & grvDuration16)
            PutU16(rec, s.duration);
        else if (p.flags & grvDurations)
            rec.push_back(static_cast<uint8_t>(s.duration));
        if (p.flags & grvVelocities)
            rec.push_back(s.velocity);
    }
    std::string description = p.hasDescription ? p.description : std::string();
    PutU16(rec, static_cast<uint32_t>(description.size()));
    rec.insert(rec.end(), description.begin(), description.end());
    // The record is added only once complete, so a failure leaves out as it was.
    out.insert(out.end(), rec.begin(), rec.end());
    return true;
}

namespace {

// The steps in 1/192 of a quarter note; false when one needs more than a byte.
bool LegacyBytes(const GroovePattern& p, std::vector<uint8_t>& bytes)
{
    if (p.ppq == 0)
        return false;
    uint64_t s = 0, u = 0;
    for (const GrooveStep& step : p.steps) {
        s += static_cast<uint64_t>(step.delta) * kLegacyGroovePpq;
        uint64_t b = (s - u) / p.ppq;
        if (b > 255)
            return false;
        u += b * p.ppq;
        bytes.push_back(static_cast<uint8_t>(b));
    }
    return true;
}

} // namespace

bool WriteLegacyGrooveRecord(std::vector<uint8_t>& out, const GroovePattern& p)
{
    std::vector<uint8_t> bytes;
    if (p.length >= 256 || p.divisions >= 256 || p.steps.size() > kLegacyGrooveSteps || !LegacyBytes(p, bytes))
        return false;
    uint8_t r[kLegacyGrooveRecord] = {};
    r[0] = static_cast<uint8_t>(p.length);
    r[1] = static_cast<uint8_t>(p.divisions);
    // Names are padded with spaces to eight characters and cut beyond that. Unused step bytes stay
    // 0, which the reader takes as the end of the steps.
    std::memset(r + 2, ' ', 8);
    std::memcpy(r + 2, p.name.data(), std::min<size_t>(p.name.size(), 8));
    std::copy(bytes.begin(), bytes.end(), r + 10);
    out.insert(out.end(), r, r + sizeof r);
    return true;
}

// The size test must stay the same as the one in WriteLegacyGrooveRecord, or the answer would no
// longer predict whether writing succeeds. Durations and velocities have no place in a legacy
// record, so they are reported as a loss.
ELegacyFit CheckLegacyFit(const GroovePattern& p)
{
    std::vector<uint8_t> bytes;
    if (p.length >= 256 || p.divisions >= 256 || p.steps.size() > kLegacyGrooveSteps || !LegacyBytes(p, bytes))
        return legacyTooLarge;
    for (const GrooveStep& s : p.steps)
        if (s.duration || s.velocity)
            return legacyLosesData;
    return legacyFits;
}

// Returns the first record of that name, converted to the timebase. Null covers an unreadable
// file, a missing name and a record before the match that could not be read.
GroovePatternPtr ReadGroovePattern(const std::string& path, const std::string& name, uint32_t timebase)
{
    std::vector<uint8_t> data;
    if (!ReadFile(path, data))
        return nullptr;
    CGrooveReader in(data.data(), data.size());
    bool current = DetectGrooveFormat(in, nullptr);
    while (GroovePatternPtr p = current ? ReadGrooveRecord(in, timebase) : ReadLegacyGrooveRecord(in, timebase))
        if (NameMatches(*p, name))
            return p;
    return nullptr;
}

// Names come in file order with duplicates kept. An unreadable file simply gives an empty list,
// which is why the error is cleared at the end.
std::vector<std::string> ListGroovePatterns(const std::string& path)
{
    std::vector<std::string> names;
    std::vector<uint8_t> data;
    if (ReadFile(path, data))
        for (const GroovePatternPtr& p : ReadGrooveRecords(data.data(), data.size(), nullptr, nullptr))
            if (p->hasName)
                names.push_back(p->name);
    SetGrooveError(grooveErrNone);
    return names;
}

// The callback gets the full path and the path relative to folder. The base folder is passed on
// unchanged while subfolder grows with each level, so nested files also stay relative to the
// starting folder. A folder that cannot be opened adds nothing to the count.
int ScanGrooveFolder(const std::string& folder, const std::string& subfolder, const std::string& pattern,
                     const std::function<void(const std::string&, const std::string&)>& callback, bool recurse)
{
    std::error_code ec;
    fs::path dir = subfolder.empty() ? fs::path(folder) : fs::path(folder) / subfolder;
    std::vector<fs::path> files, dirs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (it->is_directory(e2))
            dirs.push_back(it->path());
        else if (it->is_regular_file(e2) && fnmatch(pattern.c_str(), it->path().filename().c_str(), 0) == 0)
            files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting gives a repeatable sequence: the files of a
    // folder first, then its subfolders. Collecting the entries beforehand also means that no
    // callback runs during the iteration.
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    int count = 0;
    for (const fs::path& f : files) {
        std::string relative = subfolder.empty() ? f.filename().string() : (fs::path(subfolder) / f.filename()).string();
        callback(f.string(), relative);
        ++count;
    }
    if (recurse)
        for (const fs::path& d : dirs) {
            std::string sub = subfolder.empty() ? d.filename().string() : (fs::path(subfolder) / d.filename()).string();
            count += ScanGrooveFolder(folder, sub, pattern, callback, true);
        }
    return count;
}

// Builds a path under folder with the extension .grv: folder /g and kits\Swing.old give
// /g/kits/Swing.grv. An absolute path, a ".." part or a name with no usable part gives an empty
// string.
std::string MakeGrooveFilePath(const std::string& folder, const std::string& file)
{
    if (file.empty() || file[0] == '/' || file[0] == '\\')
        return {};
    std::vector<std::string> parts;
    std::string part;
    // The extra pass at i == size closes the last part, which has no separator after it.
    for (size_t i = 0; i <= file.size(); ++i) {
        if (i == file.size() || file[i] == '/' || file[i] == '\\') {
            if (part == "..")
                return {};
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
        } else {
            part += file[i];
        }
    }
    if (parts.empty())
        return {};
    std::string& name = parts.back();
    size_t dot = name.rfind('.');
    // A leading dot belongs to the name and is not an extension, so .swing becomes .swing.grv.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    name += ".grv";
    std::string path = folder;
    for (const std::string& p : parts) {
        if (path.empty() || path.back() != '/')
            path += '/';
        path += p;
    }
    return path;
}

// An empty name asks whether the file holds any readable record at all. Each output pointer may be
// null, and the groove error is cleared because a missing file is an ordinary answer here.
void GroovePatternExists(const std::string& path, const std::string& name, bool* fileExists, bool* current,
                         bool* nameExists)
{
    std::vector<uint8_t> data;
    bool exists = ReadFile(path, data);
    bool isCurrent = false, found = false;
    if (exists) {
        for (const GroovePatternPtr& p : ReadGrooveRecords(data.data(), data.size(), &isCurrent, nullptr))
            if (name.empty() || NameMatches(*p, name))
                found = true;
    }
    if (fileExists)
        *fileExists = exists;
    if (current)
        *current = isCurrent;
    if (nameExists)
        *nameExists = found;
    SetGrooveError(grooveErrNone);
}

namespace {

// The old file's records, all of them: false (read error pending) when any could not be read, so
// that a rewrite never drops what it failed to understand.
bool ReadAllForRewrite(const std::vector<uint8_t>& data, bool* current, int* version,
                       std::vector<GroovePatternPtr>& records)
{
    CGrooveReader in(data.data(), data.size());
    *current = DetectGrooveFormat(in, version);
    // The loop below ends with null in either case, so an error left from an earlier call would be
    // mistaken for one of this file.
    SetGrooveError(grooveErrNone);
    while (GroovePatternPtr p = *current ? ReadGrooveRecord(in, 0) : ReadLegacyGrooveRecord(in, 0))
        records.push_back(std::move(p));
    // Bytes no record could take, or a file of neither format, are not ours to drop.
    bool foreign = !*current && records.empty() && !data.empty();
    if (GetGrooveError() != grooveErrNone || in.Left() != 0 || foreign) {
        SetGrooveError(grooveErrRead);
        return false;
    }
    return true;
}

void PutHeader(std::vector<uint8_t>& out)
{
    out.insert(out.end(), kSignature, kSignature + 16);
    PutU16(out, kGrooveFileVersion);
    PutU16(out, 0);
}

bool PutRecord(std::vector<uint8_t>& out, const GroovePattern& p, bool current)
{
    return current ? WriteGrooveRecord(out, p) : WriteLegacyGrooveRecord(out, p);
}

bool Store(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (!WriteWholeFileSafely(path, bytes.data(), bytes.size())) {
        SetGrooveError(grooveErrWrite);
        return false;
    }
    return true;
}

} // namespace

// Replaces the first record of the same name in its place, or appends the pattern if there is none
// or it has no name. Further records of that name are kept.
bool WriteGroovePattern(const std::string& path, const GroovePattern& pattern, bool currentFormat,
                        const GrooveConfirmNewer& confirmNewer)
{
    std::vector<uint8_t> data;
    std::error_code ec;
    std::vector<GroovePatternPtr> records;
    if (fs::exists(path, ec)) {
        bool oldCurrent = false;
        int version = 0;
        if (!ReadFile(path, data)) {
            SetGrooveError(grooveErrRead);
            return false;
        }
        if (!ReadAllForRewrite(data, &oldCurrent, &version, records))
            return false;
        // A file of a newer version is rewritten only with the caller's consent; without a
        // callback it is refused, and no error is set.
        if (oldCurrent && version > kGrooveFileVersion && !(confirmNewer && confirmNewer(path)))
            return false;
        // Records keep their file's format: a rewrite never drops what the other format cannot hold.
        if (!data.empty())
            currentFormat = oldCurrent;
    }
    std::vector<uint8_t> out;
    if (currentFormat)
        PutHeader(out);
    bool written = false;
    for (const GroovePatternPtr& r : records) {
        bool replace = !written && pattern.hasName && NameMatches(*r, pattern.name);
        if (!PutRecord(out, replace ? pattern : *r, currentFormat)) {
            SetGrooveError(grooveErrWrite);
            return false;
        }
        written = written || replace;
    }
    if (!written && !PutRecord(out, pattern, currentFormat)) {
        SetGrooveError(grooveErrWrite);
        return false;
    }
    return Store(path, out);
}

// Drops every record of that name, unlike WriteGroovePattern, which replaces one. If none matches,
// the result is false with no error set and the file is not touched.
bool DeleteGroovePattern(const std::string& path, const std::string& name, const GrooveConfirmNewer& confirmNewer)
{
    std::vector<uint8_t> data;
    if (!ReadFile(path, data)) {
        SetGrooveError(grooveErrWrite);
        return false;
    }
    bool current = false;
    int version = 0;
    std::vector<GroovePatternPtr> records;
    if (!ReadAllForRewrite(data, &current, &version, records))
        return false;
    if (current && version > kGrooveFileVersion && !(confirmNewer && confirmNewer(path)))
        return false;
    std::vector<uint8_t> out;
    if (current)
        PutHeader(out);
    int kept = 0, dropped = 0;
    for (const GroovePatternPtr& r : records) {
        if (NameMatches(*r, name)) {
            ++dropped;
            continue;
        }
        if (!PutRecord(out, *r, current)) {
            SetGrooveError(grooveErrWrite);
            return false;
        }
        ++kept;
    }
    if (dropped == 0)
        return false;
    // When no record remains, the file itself is removed instead of being stored without records.
    if (kept == 0) {
        std::error_code ec;
        if (!fs::remove(path, ec)) {
            SetGrooveError(grooveErrModify, path);
            return false;
        }
        return true;
    }
    return Store(path, out);
}
