/*
 * Keeps an ordered list of heap-allocated songs that the document owns, and converts it to and
 * from a line-based text file. Loading passes the file's bytes through ReadPlayListLine,
 * ParsePlayListLine and InsertSong, while saving builds the whole text first and then writes it.
 * The current and next indices are plain numbers beside the list: AddSong shifts them and Load
 * resets them, but InsertSong, RemoveSong and RemoveAll leave them alone. Changing the list does
 * not notify observers, so callers follow up with UpdateAllViews.
 */
#include "document/PlayListDoc.h"

#include "platform/sys/File.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// atoi's reading (sign, digits, the rest ignored), saturated at the 32-bit range where atoi's
// result would be undefined.
int32_t ReadDecimal(const std::string& text, size_t pos)
{
    while (pos < text.size() && IsBlank(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    int64_t value = 0;
    // Capping at 2147483648 after each digit keeps the next multiplication far inside 64 bits. The
    // cap lies one above INT32_MAX so that a negative number can still reach INT32_MIN.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = std::min<int64_t>(value * 10 + (text[pos] - '0'), int64_t(INT32_MAX) + 1);
    if (negative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

} // namespace

int32_t CPlayListDoc::CSong::DelayValue() const
{
    switch (mode) {
    case kWaitForKey:
        return -1;
    case kWaitSeconds:
        return seconds;
    default:
        return 0;
    }
}

CPlayListDoc::~CPlayListDoc()
{
    RemoveAll();
}

bool CPlayListDoc::InsertSong(int i, const CSong& song)
{
    if (i < 0 || i > GetCount())
        return false;
    CSong* copy = new (std::nothrow) CSong(song);
    if (!copy)
        return false;
    if (!m_songs.InsertAt(i, copy)) {
        // The array did not take the pointer, so the copy is still owned here.
        delete copy;
        return false;
    }
    return true;
}

bool CPlayListDoc::RemoveSong(int i)
{
    CSong* song = GetSong(i);
    if (!song)
        return false;
    m_songs.RemoveAt(i);
    delete song;
    return true;
}

bool CPlayListDoc::AddSong(int a, const CSong& song)
{
    a = std::clamp(a, 0, GetCount());
    if (!InsertSong(a, song))
        return false;
    SetModifiedFlag();
    // GetCount() already includes the new song. With three songs, current 1 and a = 1, current
    // becomes 2; with current 3 (none), 4 < 4 fails and current becomes 1, the new song.
    if (m_current >= a)
        m_current = m_current + 1 < GetCount() ? m_current + 1 : a;
    if (m_next >= a)
        AdvanceNext();
    return true;
}

void CPlayListDoc::AdvanceNext()
{
    if (m_next < GetCount())
        ++m_next;
    // Without repeat, next rests at the count. The wrap is also tested when next was already
    // there, and an empty list stays at 0.
    if (m_repeat && m_next == GetCount())
        m_next = 0;
}

void CPlayListDoc::RemoveAll()
{
    for (int i = 0; i < GetCount(); ++i)
        delete m_songs.GetAt(i);
    m_songs.RemoveAll();
}

bool CPlayListDoc::ReadPlayListLine(const std::vector<uint8_t>& bytes, size_t& pos, std::string& line)
{
    line.clear();
    // Skipping the whole run of line ends means blank lines never yield an empty line, so an empty
    // result can only mean the end of the input.
    while (pos < bytes.size() && (bytes[pos] == '\r' || bytes[pos] == '\n'))
        ++pos;
    const size_t start = pos;
    while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n')
        ++pos;
    line.assign(bytes.begin() + static_cast<ptrdiff_t>(start), bytes.begin() + static_cast<ptrdiff_t>(pos));
    return !line.empty();
}

bool CPlayListDoc::ParsePlayListLine(const std::string& raw, CSong& out)
{
    size_t first = 0, last = raw.size();
    while (first < last && IsBlank(static_cast<unsigned char>(raw[first])))
        ++first;
    while (last > first && IsBlank(static_cast<unsigned char>(raw[last - 1])))
        --last;
    const std::string line = raw.substr(first, last - first);
    // The path runs to the first space after the last dot, so spaces in folder and file names
    // survive. "My Songs/a b.mid 5 0" gives the path "My Songs/a b.mid" and a delay of 5; the last
    // number is not read.
    const size_t dot = line.rfind('.');
    if (dot == std::string::npos)
        return false;
    size_t end = line.find(' ', dot + 1);
    if (end == std::string::npos)
        end = line.size();
    out.path = line.substr(0, end);
    const int32_t delay = ReadDecimal(line, end);
    // Any negative number means waiting for a key, and a missing one reads as 0, no delay.
    out.mode = delay == 0 ? CSong::kNoDelay : delay < 0 ? CSong::kWaitForKey : CSong::kWaitSeconds;
    out.seconds = delay > 0 ? delay : 0;
    return true;
}

bool CPlayListDoc::ReadFrom(const std::vector<uint8_t>& bytes)
{
    size_t pos = 0;
    std::string line;
    while (ReadPlayListLine(bytes, pos, line)) {
        CSong song;
        // Lines that do not parse are skipped, but a failed insertion ends the reading with the
        // earlier songs still in the list.
        if (ParsePlayListLine(line, song) && !InsertSong(GetCount(), song))
            return false;
    }
    return true;
}

std::string CPlayListDoc::WriteText() const
{
    std::string text;
    for (int i = 0; i < GetCount(); ++i) {
        const CSong* song = m_songs.GetAt(i);
        text += song->path;
        text += ' ';
        text += std::to_string(song->DelayValue());
        text += " 0\r\n";
    }
    return text;
}

bool CPlayListDoc::Load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // Read before the list is emptied, so a file that cannot be read leaves the present list as it
    // was.
    if (!ReadWholeFile(path, bytes))
        return false;
    RemoveAll();
    if (!ReadFrom(bytes)) {
        RemoveAll();
        return false;
    }
    m_next = m_current = 0;
    m_pathName = path;
    m_modified = false;
    return true;
}

bool CPlayListDoc::Save(const std::string& path)
{
    const std::string text = WriteText();
    if (!WriteWholeFileSafely(path, text.data(), text.size()))
        return false;
    m_pathName = path;
    m_modified = false;
    return true;
}

void CPlayListDoc::AddObserver(IObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void CPlayListDoc::RemoveObserver(IObserver* observer)
{
    std::erase(m_observers, observer);
}

void CPlayListDoc::UpdateAllViews()
{
    // Looping over a copy lets an observer add or remove observers during its call. The copy keeps
    // its entries, so each observer must stay alive until the round ends.
    const std::vector<IObserver*> observers = m_observers;
    for (IObserver* observer : observers)
        observer->OnPlayListChanged();
}
