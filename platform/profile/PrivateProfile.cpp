// Profile file functions over CProfileFile, with a cache checked against the file's identity.
#include "platform/profile/PrivateProfile.h"

#include "platform/profile/ProfileFile.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/File.h"

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace {
// Serves INI reads and writes from a process-wide map of parsed files, keyed by resolved path and
// guarded by one mutex. A read resolves the name, takes the mutex and gets the parsed file through
// Current, which compares the file's stat data with the remembered stamp and parses again when
// they differ. A write edits the cached object or a local copy, then Store writes the whole text
// and refreshes the stamp. Current and Store do not lock, so their callers must hold the mutex,
// which is not recursive.
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

// The loaded flag tells a new entry from one for a missing file, as both have a default stamp. A
// missing file is thus cached too, as an empty profile.
struct CacheEntry {
    bool loaded = false;
    Stamp stamp;
    CProfileFile file;
};

std::mutex g_mutex;
// The map is never destroyed, so code that runs during static destruction can still use it.
std::map<std::string, CacheEntry>& Cache()
{
    static auto* cache = new std::map<std::string, CacheEntry>;
    return *cache;
}

// When stat fails, for whatever reason, the default stamp with exists false comes back. Device and
// inode are compared as well, so a file put in place by a rename is noticed even if size and time
// agree.
Stamp StampOf(const std::string& path)
{
    Stamp s;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

// The parsed file, read again when it changed on disk. Call under g_mutex.
CProfileFile& Current(const std::string& path)
{
    CacheEntry& e = Cache()[path];
    // The stamp is taken before the read. If the file changes in between, the entry holds the
    // older stamp and the next call parses again.
    Stamp now = StampOf(path);
    if (e.loaded && now == e.stamp)
        return e.file;
    std::vector<uint8_t> bytes;
    if (now.exists && ReadWholeFile(path, bytes))
        e.file.Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    else
        e.file.Parse({});
    e.stamp = now;
    e.loaded = true;
    return e.file;
}

bool Store(const std::string& path, CProfileFile& file)
{
    std::string text = file.Format();
    // On failure the erase destroys the object that file refers to if it is the cached one, so the
    // caller must not touch it after a false result.
    if (!WriteWholeFileSafely(path, text.data(), text.size())) {
        Cache().erase(path);  // the file on disk is the truth again
        return false;
    }
    CacheEntry& e = Cache()[path];
    if (&e.file != &file)
        e.file = file;  // a copy started from the shipped file
    // Taken after the write, so that the next read does not parse our own output again.
    e.stamp = StampOf(path);
    e.loaded = true;
    return true;
}

int ParseAtoi(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        // Clamping at each digit keeps n from overflowing. The limit is one above INT_MAX because
        // "-2147483648" needs it: negated it is exactly INT_MIN, while a positive 2147483648 is
        // lowered to INT_MAX below.
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        n = INT_MAX;
    return static_cast<int>(n);
}

// Copies one text, cut to size - 1.
int CopyText(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // One byte is kept for the terminator: "hello" with size 4 gives "hel" and the answer 3.
    int n = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(size - 1)));
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

// Copies zero-terminated texts followed by a second zero; a list that does not fit is cut to
// size - 2 characters, still ending in two zeros.
int CopyList(const std::vector<std::string>& items, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    size_t room = static_cast<size_t>(size - 2);  // characters before the final two zeros
    size_t n = 0;
    for (const std::string& item : items) {
        // With "ab" and "cde", size 8 gives room 6: both fit and the answer is 7. Size 7 gives
        // room 5: the list is cut to "ab", "cd" and the answer is 5.
        if (n + item.size() > room) {
            // n is room + 1 when the item before filled the room exactly and its zero was counted.
            // The test then gives 0 instead of a wrapped size_t.
            size_t part = room > n ? room - n : 0;
            std::memcpy(buffer + n, item.data(), part);
            buffer[room] = 0;
            buffer[room + 1] = 0;
            return static_cast<int>(room);
        }
        std::memcpy(buffer + n, item.data(), item.size());
        n += item.size();
        buffer[n++] = 0;
    }
    buffer[n] = 0;
    // Only an empty list leaves n at 0, since each item adds at least its zero.
    if (n == 0)
        buffer[1] = 0;
    return static_cast<int>(n);
}

std::string TrimTrailing(const char* s)
{
    std::string t = s ? s : "";
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    return t;
}
} // namespace

std::string ResolveProfilePath(const char* file)
{
    if (!file || !*file)
        return {};
    std::string f = file;
    if (f.find('/') != std::string::npos)
        return f;
    return FindDataFile(f);
}

std::string ResolveProfileWritePath(const char* file)
{
    if (!file || !*file)
        return {};
    std::string f = file;
    if (f.find('/') != std::string::npos)
        return f;
    return GetUserDataPath(f);
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file)
{
    std::string path = ResolveProfilePath(file);
    if (path.empty() || !section || !key)
        return defaultValue;
    std::lock_guard lock(g_mutex);
    std::string value;
    if (!Current(path).GetValue(section, key, &value))
        return defaultValue;
    return ParseAtoi(value);
}

std::string GetPrivateProfileString(const char* section, const char* key,
                                    const char* defaultValue, const char* file)
{
    std::string path = ResolveProfilePath(file);
    std::string value;
    if (!path.empty() && section && key) {
        std::lock_guard lock(g_mutex);
        if (Current(path).GetValue(section, key, &value))
            return value;
    }
    // Reached only when the key is missing; a key with an empty value has already returned that
    // empty text.
    return TrimTrailing(defaultValue);
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* file)
{
    std::string path = ResolveProfilePath(file);
    if (!section || !key) {
        std::vector<std::string> list;
        if (!path.empty()) {
            std::lock_guard lock(g_mutex);
            CProfileFile& f = Current(path);
            list = section ? f.GetKeys(section) : f.GetSectionNames();
        }
        return CopyList(list, buffer, size);
    }
    // The string overload takes g_mutex itself, so it must not be held here.
    return CopyText(GetPrivateProfileString(section, key, defaultValue, file), buffer, size);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file)
{
    std::string path = ResolveProfileWritePath(file);
    std::lock_guard lock(g_mutex);
    if (!section) {
        // Asked to drop cached contents: the next read goes to the disk.
        Cache().clear();
        return true;
    }
    if (path.empty())
        return false;
    // The first change of a shipped file starts the user's copy from the shipped contents.
    std::string source = ResolveProfilePath(file);
    // Edits to this copy leave the cached contents of the source file as they are, even if the
    // write fails.
    CProfileFile copy;
    if (source != path)
        copy = Current(source);
    CProfileFile& f = source != path ? copy : Current(path);
    if (!key) {
        // Deleting something that is not there succeeds without a write, so it does not create a
        // user copy either.
        if (!f.DeleteSection(section))
            return true;
    } else if (!value) {
        if (!f.DeleteKey(section, key))
            return true;
    } else if (!f.SetValue(section, key, value)) {
        return false;
    }
    return Store(path, f);
}

bool WritePrivateProfileInt(const char* section, const char* key, int value, const char* file)
{
    return WritePrivateProfileString(section, key, std::to_string(value).c_str(), file);
}

std::vector<std::string> GetPrivateProfileSection(const char* section, const char* file)
{
    std::string path = ResolveProfilePath(file);
    if (path.empty() || !section)
        return {};
    std::lock_guard lock(g_mutex);
    return Current(path).GetSectionLines(section);
}

int GetPrivateProfileSection(const char* section, char* buffer, int size, const char* file)
{
    return CopyList(GetPrivateProfileSection(section, file), buffer, size);
}
