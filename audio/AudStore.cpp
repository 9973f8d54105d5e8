// Names, identities and writing of the audio store's files.
#include "audio/AudStore.h"

#include "audio/AudEngine.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

#include <unistd.h>

namespace {

std::mutex g_lock;
std::string g_folder;
std::map<std::string, std::weak_ptr<const CAudStoreFile>> g_files;
// The last identity handed out in each folder the store has written to. Kept per folder so that
// moving the folder away and back never hands out an identity a second time there.
std::map<std::string, uint32_t> g_lastIds;

std::string Folder()
{
    std::string folder = CAudStore::GetFolder();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool SameInfo(const SAudWaveInfo& a, const SAudWaveInfo& b)
{
    return a.channels == b.channels && a.rate == b.rate && a.format == b.format && a.frames == b.frames;
}

} // namespace

void CAudStore::SetFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_folder = folder;
}

std::string CAudStore::GetFolder()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_folder;
}

std::string CAudStore::FileName(uint32_t id)
{
    char name[32];
    std::snprintf(name, sizeof name, "hd-%08x.wav", id);
    return name;
}

bool CAudStore::ParseFileName(const std::string& name, uint32_t& id)
{
    if (name.size() != 15 || (name[0] | 0x20) != 'h' || (name[1] | 0x20) != 'd' || name[2] != '-')
        return false;
    std::string ext = name.substr(11);
    for (char& c : ext)
        c = static_cast<char>(c | 0x20);
    if (ext != ".wav")
        return false;
    uint32_t v = 0;
    for (int i = 3; i < 11; ++i) {
        const char c = static_cast<char>(name[i] | 0x20);
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        v = v << 4 | static_cast<uint32_t>(digit);
    }
    id = v;
    return true;
}

bool CAudStore::IsInFolder(const std::string& path)
{
    const std::string folder = Folder();
    if (folder.empty())
        return false;
    std::error_code ec;
    const auto dir = std::filesystem::weakly_canonical(folder, ec);
    const auto parent = std::filesystem::weakly_canonical(std::filesystem::path(path), ec).parent_path();
    return !ec && dir == parent;
}

bool CAudStore::Remove(const std::string& path)
{
    uint32_t id = 0;
    if (!ParseFileName(std::filesystem::path(path).filename().string(), id) || !IsInFolder(path))
        return false;
    // The identity stays counted in this folder's last one (handed out when the file was made).
    return unlink(path.c_str()) == 0;
}

AudStoreFilePtr CAudStore::Open(const std::string& path, const SAudWaveInfo& info)
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_files.find(path);
    if (it != g_files.end())
        if (AudStoreFilePtr file = it->second.lock(); file && SameInfo(file->GetInfo(), info))
            return file;
    auto file = std::make_shared<const CAudStoreFile>(path, info);
    g_files[path] = file;
    // Forget files nobody points to any more, so the table does not grow without end.
    for (auto i = g_files.begin(); i != g_files.end();)
        i = i->second.expired() ? g_files.erase(i) : std::next(i);
    return file;
}

uint32_t CAudStore::NewId(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(g_lock);
    uint32_t& lastId = g_lastIds[folder];
    // The highest identity on disk counts too: another run of the program may have written files,
    // and a writer still open holds its identity in a ".part" file.
    constexpr std::string_view kPart = ".part";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() > kPart.size() && std::string_view(name).substr(name.size() - kPart.size()) == kPart)
            name.resize(name.size() - kPart.size());
        uint32_t id = 0;
        if (ParseFileName(name, id) && id > lastId)
            lastId = id;
    }
    return ++lastId;
}

CAudStore::CWriter::~CWriter()
{
    if (m_open)
        Discard();
}

void CAudStore::CWriter::Discard()
{
    m_writer.Close();
    if (!m_temp.empty())
        unlink(m_temp.c_str());
    m_open = false;
}

bool CAudStore::CWriter::Create(int channels, int rate, int format)
{
    if (m_open)
        Discard();
    const std::string folder = Folder();
    if (folder.empty()) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    // The folder is made on first use, as the settings name it.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const uint32_t id = NewId(folder);
    if (id == 0) { // all identities used
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    m_path = folder + "/" + FileName(id);
    m_temp = m_path + ".part";
    errno = 0;
    m_writer.SetSyncOnClose(false);
    if (!m_writer.Create(m_temp, channels, rate, format)) {
        AudSetLastError(errno == ENOSPC || errno == EDQUOT ? AUD_ERR_DISK_FULL : AUD_ERR_WRITE);
        return false;
    }
    m_info = {channels, rate, format, 0};
    m_open = true;
    return true;
}

bool CAudStore::CWriter::Write(const double* frames, int64_t count)
{
    if (!m_open)
        return false;
    if (m_writer.WriteFrames(frames, count))
        return true;
    AudSetLastError(AUD_ERR_DISK_FULL);
    Discard();
    return false;
}

bool CAudStore::CWriter::WriteRaw(const void* frames, int64_t count)
{
    if (!m_open)
        return false;
    if (m_writer.WriteRawFrames(frames, count))
        return true;
    AudSetLastError(AUD_ERR_DISK_FULL);
    Discard();
    return false;
}

AudStoreFilePtr CAudStore::CWriter::Commit()
{
    if (!m_open)
        return nullptr;
    m_info.frames = m_writer.GetFramesWritten();
    m_open = false;
    if (!m_writer.Close()) {
        AudSetLastError(AUD_ERR_DISK_FULL);
        unlink(m_temp.c_str());
        return nullptr;
    }
    if (std::rename(m_temp.c_str(), m_path.c_str()) != 0) {
        AudSetLastError(AUD_ERR_WRITE);
        unlink(m_temp.c_str());
        return nullptr;
    }
    // Synced when a project first names it: an edit, an import or a take does not wait for the
    // disk, and a file no saved project names is worth nothing after a crash anyway.
    AudStoreFilePtr file = Open(m_path, m_info);
    if (file)
        file->MarkUnsynced();
    return file;
}
