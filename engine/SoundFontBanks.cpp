// SoundFont banks (see SoundFontBanks.h).
#include "engine/SoundFontBanks.h"

#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/SoundFontOps.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameListArray.h"
#include "instruments/RealNameList.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "song/Seq.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* kInstrumentName = "SoundFont Device";
constexpr int kMaxBank = 127;

// What a bank holds: the file by path and write time.
struct LoadedFile {
    std::string path;
    int64_t mtime = 0;
    bool operator==(const LoadedFile&) const = default;
};

}  // namespace

struct CSoundFontBanks::State {
    ISoundFontOps* ops = nullptr;
    const CMidiPorts* ports = nullptr;  // the engine's, while started
    int device = -1;       // the open device, -1 none
    int port = -1;         // the output port it belongs to
    CSeq* song = nullptr;  // the song whose banks are loaded
    std::string projectPath;
    std::array<LoadedFile, kMaxBank + 1> loaded{};
    int pending = 0;
    // Bumped when the device closes: loads queued before then answer into nothing.
    int generation = 0;
};

namespace {

using State = CSoundFontBanks::State;

// Gives the time in nanoseconds: 2 s and 5 ns make 2000000005. Whatever stat cannot reach, or what
// is not a regular file, such as a folder, gives -1, and IsFile relies on that.
int64_t WriteTime(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool IsFile(const std::string& path) { return !path.empty() && WriteTime(path) >= 0; }

// Keeps the slash only for the root: "/a/song" gives "/a", "/song" gives "/", and a bare "song"
// gives an empty string, which callers take as no folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ListName(int bank)
{
    char name[32];
    std::snprintf(name, sizeof name, "SF: " " [%d]", bank);
    return name;
}

// Turns a load error into the string id that Warning shows. Codes not listed, among them the -1
// that CEngineSoundFontOps passes on for a failed load, share 17122.
int MessageOf(int code)
{
    switch (code) {
    case ISoundFontOps::errBadBank: return 17118;
    case ISoundFontOps::errBadPath: return 17117;
    case ISoundFontOps::errBadDevice: return 17115;
    case ISoundFontOps::errInUse: return 17116;
    case ISoundFontOps::errNoMemory: return 17119;
    case ISoundFontOps::errNoSystemMemory: return 17120;
    case ISoundFontOps::errNoSoundFontMemory: return 17121;
    default: return 17122;
    }
}

void BuildInstrument(State& s);
void ClearBank(State& s, int bank);
bool LoadBank(const std::shared_ptr<State>& state, const std::string& path, int bank, std::function<void(bool)> done);

// Counts one answered load, failed ones included. With three loads pending, the first two calls
// only count down; the third clears the status text and builds the instrument, so the preset names
// are read once for the whole batch.
void FinishOne(State& s)
{
    if (--s.pending > 0)
        return;
    s.pending = 0;
    ISoundFontHost::Get().SetStatusText(std::string());
    BuildInstrument(s);
}

// Loads a bank unless it holds that very file already.
void LoadIfChanged(const std::shared_ptr<State>& state, int bank, const std::string& path)
{
    State& s = *state;
    // Path and write time must both match, so a file saved again under the same name is reloaded.
    // No path and time 0 equal an empty bank, which is then left alone.
    const LoadedFile want{path, path.empty() ? 0 : WriteTime(path)};
    if (s.loaded[bank] == want)
        return;
    if (!s.loaded[bank].path.empty())
        ClearBank(s, bank);
    if (!path.empty())
        LoadBank(state, path, bank, nullptr);
}

// Pairs the first open output port with a synthesizer device of the same name, ignoring case.
// Ports are the outer loop, so their order decides between several matches, and a device that
// refuses to open is passed over. Finding none leaves both numbers at -1, which the other
// functions test before they touch the device.
bool OpenDevice(State& s)
{
    if (!s.ops || !s.ports)
        return false;
    const int devices = s.ops->GetDeviceCount();
    for (int port = 0; port < s.ports->GetMidiOutPortCount(); ++port) {
        CMidiOutDev* out = s.ports->GetMidiOutPort(port);
        if (!out || !out->IsOpen())
            continue;
        for (int device = 0; device < devices; ++device) {
            if (strcasecmp(s.ops->GetDeviceName(device).c_str(), out->GetName().c_str()) != 0 || !s.ops->OpenDevice(device))
                continue;
            s.device = device;
            s.port = port;
            s.ops->SetSynthEmulation(device, ISoundFontHost::Get().GetSynthEmulation());
            return true;
        }
    }
    s.device = -1;
    s.port = -1;
    return false;
}

// Returns to the state without a device but keeps the song and project path, from which
// PortsChanged loads again.
void CloseDevice(State& s)
{
    if (s.ops && s.device >= 0)
        s.ops->CloseDevice(s.device);
    s.device = -1;
    s.port = -1;
    s.loaded.fill({});
    // Loads under way no longer count: the new generation makes their answers return before
    // FinishOne, so nothing else would bring the counter down.
    s.pending = 0;
    ++s.generation;
    RemoveSoundFontInstrument();
}

// Does nothing without a device or outside banks 1..127. Emptying the loaded entry is what lets
// LoadIfChanged load the same file again later.
void ClearBank(State& s, int bank)
{
    if (s.device < 0 || !s.ops || bank < 1 || bank > kMaxBank)
        return;
    s.ops->ClearBank(s.device, bank);
    s.loaded[bank] = {};
    RemoveBankNames(bank);
}

void ClearAllBanks(State& s)
{
    for (int bank = 1; bank <= kMaxBank; ++bank)
        ClearBank(s, bank);
}

// Works in two phases: it settles a file for each bank, then compares the result with what is
// loaded, so that only banks that differ are touched. A null song leaves every wanted path empty,
// which clears the banks. With a device open, the result tells whether banks were named, not
// whether their files were found.
bool LoadSongSoundFonts(const std::shared_ptr<State>& state, const std::string& projectPath, CSeq* song)
{
    State& s = *state;
    // The song is noted even without a device, so that PortsChanged can load its banks once one
    // opens.
    if (s.device < 0 || !s.ops) {
        s.song = song;
        s.projectPath = projectPath;
        return false;
    }
    // The search path: the project's folder, the songs folder, then "SearchFolders".
    std::vector<std::string> folders;
    folders.push_back(FolderOf(projectPath));
    folders.push_back(ISoundFontHost::Get().GetSongsFolder());
    const std::string more = ISoundFontHost::Get().GetSearchFolders();
    // Cuts the list at each semicolon: "a;b" gives "a" and "b". An empty list still gives one
    // empty piece, which the search below skips.
    for (size_t start = 0; start <= more.size();) {
        size_t end = more.find(';', start);
        if (end == std::string::npos)
            end = more.size();
        folders.push_back(more.substr(start, end - start));
        start = end + 1;
    }
    std::array<std::string, kMaxBank + 1> want{};
    bool named = false;
    for (int bank = 1; bank <= kMaxBank && song; ++bank) {
        const std::string stored = GetSongSoundFont(*song, bank);
        if (stored.empty())
            continue;
        named = true;
        std::string found = ResolveSoundFontName(projectPath, stored);
        if (!IsFile(found)) {
            found.clear();
            // Only the bare file name is searched for, so a song moved from another folder layout
            // still finds its banks; the first folder that has the file wins.
            const std::string name = FileNameOf(stored);
            for (const std::string& folder : folders) {
                if (folder.empty())
                    continue;
                const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
                if (IsFile(candidate)) {
                    found = candidate;
                    break;
                }
            }
            // A file found elsewhere is the song's from now on.
            if (!found.empty())
                song->GetStringTable().Set(bank, StoredSoundFontName(projectPath, found).c_str());
        }
        want[bank] = found;  // a file found nowhere is skipped without a message
    }
    s.song = song;
    s.projectPath = projectPath;
    if (!named && song && !projectPath.empty()) {
        // A SoundFont of the project's own name beside it becomes bank 1.
        const size_t dot = projectPath.find_last_of('.');
        // A dot starts an extension only after the last slash: "/a/song.x" gives "/a/song", but
        // "/a.b/song" stays whole.
        const size_t slash = projectPath.find_last_of('/');
        const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                     ? projectPath.substr(0, dot) : projectPath;
        for (const char* ext : {".SF2", ".sf2"}) {
            if (IsFile(stem + ext)) {
                song->GetStringTable().Set(1, StoredSoundFontName(projectPath, stem + ext).c_str());
                want[1] = stem + ext;
                named = true;
                break;
            }
        }
    }
    for (int bank = 1; bank <= kMaxBank; ++bank)
        LoadIfChanged(state, bank, want[bank]);
    // With no load pending, no answer will come to build the instrument, so it is built here;
    // otherwise the last FinishOne does it.
    if (s.pending == 0)
        BuildInstrument(s);
    return named;
}

// Queues the load and returns: true means queued, and the outcome goes to done. Without a device
// it returns false and done is not called.
bool LoadBank(const std::shared_ptr<State>& state, const std::string& path, int bank, std::function<void(bool)> done)
{
    State& s = *state;
    if (s.device < 0 || !s.ops)
        return false;
    char text[600];
    std::snprintf(text, sizeof text, GetResString(GetResourceModule(), 17123), path.c_str());
    ISoundFontHost::Get().SetStatusText(text);
    // The count and the loaded entry are set before the operation starts, since an early error may
    // call back before LoadBank returns. Set afterwards, they would overwrite that answer.
    ++s.pending;
    s.loaded[bank] = {path, WriteTime(path)};
    const int generation = s.generation;
    std::weak_ptr<State> weak = state;
    s.ops->LoadBank(s.device, bank, path, [weak, generation, bank, done](int code) {
        ISoundFontHost::Get().Post([weak, generation, bank, done, code] {
            // An answer is dropped when the state has gone or the device was closed after the load
            // was queued; it would otherwise alter the entries and count of a newer device.
            const std::shared_ptr<State> st = weak.lock();
            if (!st || st->generation != generation)
                return;
            if (code != 0) {
                st->loaded[bank] = {};
                ISoundFontHost::Get().Warning(MessageOf(code));
            }
            if (done)
                done(code == 0);
            FinishOne(*st);
        });
    });
    return true;
}

// Finds or creates the instrument, puts it on the 16 channels of the device's port and gives it a
// list of 128 patch names for each loaded bank. A repeated run refills the lists it finds by name
// instead of adding more.
void BuildInstrument(State& s)
{
    if (s.device < 0 || !s.ops)
        return;
    CInstrument* instrument = nullptr;
    if (!GetInstruments().FindByName(kInstrumentName, instrument) || !instrument) {
        instrument = new CInstrument(kInstrumentName);
        // Until Add accepts it, the instrument belongs to this function, hence the delete on
        // refusal; the name lists below follow the same rule.
        if (!GetInstruments().Add(instrument)) {
            delete instrument;
            return;
        }
    }
    instrument->SetTransient(true);
    for (int channel = 0; channel < 16; ++channel)
        AssignInstrument(s.port, channel, instrument);
    instrument->SetBankSelMethod(CInstrument::Controller0);
    for (int bank = 1; bank <= kMaxBank; ++bank) {
        if (!s.ops->IsBankLoaded(s.device, bank))
            continue;
        CNameList* list = nullptr;
        // A list from an earlier build is emptied first; otherwise presets that the new file lacks
        // would keep the old names.
        if (GetPatchNameLists().FindByName(ListName(bank), list) && list) {
            list->Clear();
        } else {
            list = new CRealNameList(128, ListName(bank));
            if (!GetPatchNameLists().AddSorted(list)) {
                delete list;
                continue;
            }
        }
        instrument->SetPatchNames(bank, list);
        // RemoveBankNames deletes only transient lists, so without this mark the list would
        // outlive its bank.
        list->SetTransient(true);
        for (int preset = 0; preset < 128; ++preset) {
            std::string name;
            // A name of one character or none keeps the default.
            if (s.ops->GetPresetName(s.device, bank, preset, &name) > 1)
                list->SetItem(preset, name);
        }
    }
}

}  // namespace

CSoundFontBanks::CSoundFontBanks() : m_state(std::make_shared<State>()) {}

CSoundFontBanks::~CSoundFontBanks() = default;

bool CSoundFontBanks::Start(ISoundFontOps* ops, const CMidiPorts& ports)
{
    m_state->ops = ops;
    m_state->ports = &ports;
    return ops && ::OpenDevice(*m_state);
}

// The banks are cleared while the device is still open, because ClearBank does nothing once the
// device number is -1.
void CSoundFontBanks::Stop()
{
    State& s = *m_state;
    if (s.ops && s.device >= 0) {
        ::ClearAllBanks(s);
        ::CloseDevice(s);
    }
    // Also without a device: the song noted for one may be gone by the next start.
    s.song = nullptr;
    s.projectPath.clear();
    s.ops = nullptr;
    s.ports = nullptr;
}

bool CSoundFontBanks::OpenDevice() { return ::OpenDevice(*m_state); }
void CSoundFontBanks::CloseDevice() { ::CloseDevice(*m_state); }

// Closes the device and searches afresh, since a port number may now mean another port. The song
// and path survive CloseDevice and feed the reload; when no device is found they wait for the next
// change.
void CSoundFontBanks::PortsChanged()
{
    State& s = *m_state;
    if (s.device >= 0) {
        ::ClearAllBanks(s);
        RemoveSoundFontInstrument();
        ::CloseDevice(s);
    }
    if (::OpenDevice(s) && s.song) {
        ::LoadSongSoundFonts(m_state, s.projectPath, s.song);
        ::BuildInstrument(s);
    }
}

int CSoundFontBanks::GetPort() const { return m_state->port; }
CSeq* CSoundFontBanks::GetSong() const { return m_state->song; }

// A call for a song other than the remembered one changes nothing. The banks themselves stay
// loaded.
void CSoundFontBanks::ForgetSong(const CSeq* song)
{
    if (song && m_state->song == song)
        m_state->song = nullptr;
}

bool CSoundFontBanks::LoadSongSoundFonts(const std::string& projectPath, CSeq* song)
{
    return ::LoadSongSoundFonts(m_state, projectPath, song);
}

bool CSoundFontBanks::LoadBank(const std::string& path, int bank, std::function<void(bool)> done)
{
    return ::LoadBank(m_state, path, bank, std::move(done));
}

void CSoundFontBanks::ClearBank(int bank) { ::ClearBank(*m_state, bank); }
void CSoundFontBanks::ClearAllBanks() { ::ClearAllBanks(*m_state); }
void CSoundFontBanks::BuildInstrument() { ::BuildInstrument(*m_state); }
int CSoundFontBanks::GetPendingLoads() const { return m_state->pending; }

// Bank n is entry n of the song's string table; a missing entry or a null text reads as no file.
std::string GetSongSoundFont(const CSeq& song, int bank)
{
    const char* text = nullptr;
    return song.GetStringTable().Get(bank, text) && text ? std::string(text) : std::string();
}

// Works on the text alone: with project "/m/a/song", "../sf/x.sf2" becomes "/m/sf/x.sf2" whether
// or not that file exists. An absolute name, or one for a project without a folder, comes back as
// it stands.
std::string ResolveSoundFontName(const std::string& projectPath, const std::string& stored)
{
    if (stored.empty() || stored[0] == '/')
        return stored;
    const std::string folder = FolderOf(projectPath);
    return folder.empty() ? stored : (std::filesystem::path(folder) / stored).lexically_normal().string();
}

// For project "/a/b/song", "/a/b/sf/x.sf2" is stored as "sf/x.sf2", which ResolveSoundFontName
// turns back into the full path. A project moved together with its banks therefore still finds
// them.
std::string StoredSoundFontName(const std::string& projectPath, const std::string& chosen)
{
    const std::string folder = FolderOf(projectPath);
    if (folder.empty() || chosen.empty() || chosen[0] != '/')
        return chosen;
    // Below the folder only on whole components: /a/bc is not below /a/b.
    const std::filesystem::path base = std::filesystem::path(folder).lexically_normal();
    const std::filesystem::path file = std::filesystem::path(chosen).lexically_normal();
    auto b = base.begin(), f = file.begin();
    // A normalised folder that ends in a slash has an empty last component, which must not be
    // compared with a part of the file's path.
    for (; b != base.end() && !b->empty(); ++b, ++f)
        if (f == file.end() || *b != *f)
            return chosen;
    const std::filesystem::path relative = file.lexically_relative(base);
    return relative.empty() ? chosen : relative.string();
}

void RemoveBankNames(int bank)
{
    CInstrument* instrument = nullptr;
    if (!GetInstruments().FindByName(kInstrumentName, instrument) || !instrument)
        return;
    CNameList* list = nullptr;
    if (GetPatchNameLists().FindByName(ListName(bank), list) && list && list->IsTransient())
        delete list;  // leaves every instrument and list that refers to it
}

void RemoveSoundFontInstrument()
{
    CInstrument* instrument = nullptr;
    if (!GetInstruments().FindByName(kInstrumentName, instrument) || !instrument)
        return;
    // The lists go before the instrument: once it cannot be found, RemoveBankNames returns without
    // deleting anything.
    for (int bank = 1; bank <= kMaxBank; ++bank)
        RemoveBankNames(bank);
    instrument->Delete();
}

// Stores the name, then empties and loads the bank even if it holds that file already, unlike
// LoadIfChanged. True means that the song holds the name: without a device nothing loads and the
// result is the same. If the name cannot be stored, the bank stays as it was.
bool CSoundFontBanks::Attach(CSeq* song, const std::string& projectPath, int bank, const std::string& chosen)
{
    State& s = *m_state;
    if (!song || bank < 1 || bank > kMaxBank || chosen.empty())
        return false;
    s.song = song;
    s.projectPath = projectPath;
    const std::string stored = StoredSoundFontName(projectPath, chosen);
    if (!song->GetStringTable().Set(bank, stored.c_str()))
        return false;
    ::ClearBank(s, bank);
    // The stored name is loaded as the song will find it: a relative one against the project.
    const std::string path = ResolveSoundFontName(projectPath, stored);
    ::LoadBank(m_state, path, bank, nullptr);
    return true;
}

bool CSoundFontBanks::Detach(CSeq* song, int bank)
{
    // Without a device the dialog still edits the song's banks.
    if (!song || bank < 1 || bank > kMaxBank)
        return false;
    // The loaded banks may be another song's; then only this song's entry is removed.
    if (m_state->song == song)
        ::ClearBank(*m_state, bank);
    song->GetStringTable().Remove(bank);
    return true;
}
