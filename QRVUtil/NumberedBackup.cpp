// Numbered backup copies.
#include "QRVUtil/NumberedBackup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Leading digits as a number, saturating; no digits give 0.
long long LeadingNumber(const char* s)
{
    // The limit is tested after each digit, so n never exceeds INT_MAX * 10 + 9 and cannot
    // overflow.
    long long n = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        n = n * 10 + (*s - '0');
        if (n > INT_MAX)
            return INT_MAX;
    }
    return n;
}

// Copies until read reports end of file; an interrupted call is retried, and the inner loop
// resumes after a partial write.
bool CopyBytes(int in, int out)
{
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}
} // namespace

bool MakeNumberedBackup(const std::string& path, std::string* backupPath)
{
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // "/a/song.cfg" splits into folder "/a" and file "song.cfg", with base "song"; a path without
    // a slash uses the current folder.
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.rfind('.');
    // A leading "." starts a hidden name, not an extension.
    std::string base = (dot == std::string::npos || dot == 0) ? file : file.substr(0, dot);

    long long highest = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        // The dot must follow the base directly: for "song", "song.002" passes and "song2.002"
        // does not.
        if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
            continue;
        // Only the text after the last dot counts, so "song.002" gives 2 and "song.cfg" gives 0.
        highest = std::max(highest, LeadingNumber(name.c_str() + name.rfind('.') + 1));
    }
    ::closedir(dir);
    // LeadingNumber saturates at INT_MAX, so from there the true highest number is unknown.
    if (highest >= INT_MAX)
        return false;

    char number[24];
    // Three digits are a minimum: 7 leads to "008", 999 to "1000".
    std::snprintf(number, sizeof number, "%03lld", highest + 1);
    std::string target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + base + "." + number;

    // Write a temporary file, then link it into place: the copy appears whole or not at all,
    // and link() refuses a name that exists.
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // The temporary file shares the target's folder because link() cannot cross file systems.
    std::string tmp = target + ".tmp-XXXXXX";
    std::vector<char> tmpName(tmp.begin(), tmp.end());
    tmpName.push_back('\0');
    int out = ::mkostemp(tmpName.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    ::fchmod(out, st.st_mode & 07777);
    // The data is flushed to disk before the final name can appear.
    bool ok = CopyBytes(in, out) && ::fsync(out) == 0;
    ::close(in);
    // close stands first so that it runs even after a failed copy, and its own error counts too.
    ok = (::close(out) == 0) && ok;
    ok = ok && ::link(tmpName.data(), target.c_str()) == 0;
    ::unlink(tmpName.data());
    if (ok && backupPath)
        *backupPath = target;
    return ok;
}
