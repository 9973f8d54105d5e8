/*
 * Keeps the sorted lists of audio and MIDI plug-ins, groups names that begin alike into families,
 * and turns menu commands into edits. A command id is the first id plus the entry's position, so
 * ids hold only until a list is rebuilt. Entries are inserted by name first and grouped
 * afterwards, because grouping compares neighbours and replaces the group names the sort relies
 * on. Discovery is steered by two file-wide flags: the MIDI list is filled at once, the audio list
 * only when the LV2 world is loaded. A reset clears the flags and both lists, so the next request
 * starts again.
 */
#include "plugins/PlugInManager.h"

#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "plugins/CmdPlugIn.h"
#include "plugins/Lv2World.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInUiHost.h"
#include "settings/RegKey.h"
#include "song/Seq.h"

#include <cctype>
#include <climits>
#include <strings.h>

namespace {
bool g_midiListed = false;
bool g_audioListed = false;
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

void CPlugInManager::Destroy()
{
    // Pointers from GetEntry and GetPlugIn die here, since the list owns the entries.
    m_entries.clear();
    m_leftOut = 0;
}

CPlugIn* CPlugInManager::GetEntry(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].get() : nullptr;
}

bool CPlugInManager::IsPlugInCommand(int id) const
{
    return id >= FirstCommandId() && id < FirstCommandId() + GetCount();
}

CPlugIn* CPlugInManager::GetPlugIn(int id) const
{
    return IsPlugInCommand(id) ? GetEntry(id - FirstCommandId()) : nullptr;
}

std::string CPlugInManager::CutName(const std::string& name)
{
    if (name.size() <= 127)
        return name;
    // Byte 127 is the first one dropped. If a two-byte character fills bytes 126 and 127, n steps
    // back to 126 and the whole character goes.
    size_t n = 127;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
        --n;  // not inside a UTF-8 sequence
    return name.substr(0, n);
}

void CPlugInManager::ReadClassSettings(const MfxGuid& clsid, CPlugIn& entry)
{
    const std::string path = "TunemillPlugIns\\" + ClassIdText(clsid);
    CRegKey key(CRegKey::AbsolutePath{}, path.c_str(), CRegKeyBase::modeOpen, REG_ROOT_CLASSES);
    if (!key.IsOpen())
        return;
    uint32_t type = 0, size = 0;
    // Asked without a buffer, only to learn whether the value exists; a missing one leaves the
    // entry's text as it was.
    if (RegQueryValue(key, "Description", &type, nullptr, &size) == REG_OK)
        entry.description = key.GetStringEx("Description", "");
    if (RegQueryValue(key, "HelpFilePath", &type, nullptr, &size) == REG_OK)
        entry.helpPage = key.GetStringEx("HelpFilePath", "");
    entry.helpTopic = static_cast<int>(key.GetDword("HelpFileTopic", static_cast<uint32_t>(entry.helpTopic)));
}

bool CPlugInManager::InsertSorted(std::unique_ptr<CPlugIn> entry, const std::string& sortKey)
{
    if (GetCount() >= kMaxEntries) {
        ++m_leftOut;
        return false;
    }
    auto at = m_entries.begin();
    // Before grouping, the group name is the full display name, so this sorts by it without regard
    // to case. The strict comparison puts a new entry ahead of those with an equal name.
    while (at != m_entries.end() && strcasecmp((*at)->GetGroupName().c_str(), sortKey.c_str()) < 0)
        ++at;
    m_entries.insert(at, std::move(entry));
    return true;
}

void CPlugInManager::GroupEntries()
{
    const size_t n = m_entries.size();
    bool shared = false;
    bool open = false;
    std::vector<CPlugIn*> members;
    size_t prefix = INT_MAX;
    for (size_t i = 0; i < n; ++i) {
        const bool wasShared = shared;
        if (i + 1 == n) {
            shared = false;
        } else {
            const std::string& a = m_entries[i]->GetGroupName();
            const std::string& b = m_entries[i + 1]->GetGroupName();
            if (!a.empty()) {
                for (size_t k = 0;;) {
                    if (k >= b.size())
                        break;
                    // Two neighbours belong together once their names agree up to a blank in both.
                    // "Foo Delay" and "Foo Delta" agree through the blank and on to "Foo Del", so
                    // k ends at 7; prefix keeps the smallest such k in the run.
                    if (IsBlank(a[k]) && IsBlank(b[k])) {
                        shared = true;
                        open = true;
                        while (k < a.size() && k < b.size() && a[k] == b[k])
                            ++k;
                        prefix = std::min(prefix, k);
                        break;
                    }
                    if (a[k] != b[k]) {
                        shared = false;
                        break;
                    }
                    if (++k >= a.size())
                        break;
                }
            }
        }
        if (open)
            members.push_back(m_entries[i].get());
        if (wasShared && !shared && open) {
            std::string g = m_entries[i]->GetGroupName();
            long p = static_cast<long>(prefix);
            if (p > 0 && p < static_cast<long>(g.size())) {
                // Cuts back to the end of the word before, so that the family text does not stop
                // inside a word: with "Foo Delta" and p 7, the first loop stops at the blank, p 3,
                // the second at p 2, and g becomes "Foo".
                while (p > 0 && IsAlnum(g[static_cast<size_t>(p)]))
                    --p;
                while (p > 0 && !IsAlnum(g[static_cast<size_t>(p)]))
                    --p;
                g.resize(static_cast<size_t>(p) + 1);
            }
            // Fails when the last name is no longer than the shared text, as with two equal names,
            // or when p reached 0; the entries then keep their full names.
            if (p > 0 && p < static_cast<long>(g.size())) {
                auto group = std::make_shared<const std::string>(g);
                for (CPlugIn* m : members) {
                    const std::string& item = m->GetItemName();
                    size_t from = static_cast<size_t>(p) + 1;
                    while (from < item.size() && !IsAlnum(item[from]))
                        ++from;
                    m->SetItemName(from < item.size() ? item.substr(from) : std::string());
                    m->SetGroup(group);
                    m->SetGrouped(true);
                }
            }
            members.clear();
            open = false;
            prefix = INT_MAX;
        }
    }
}

SPlugInMenuModel CPlugInManager::BuildMenuModel(bool realTime) const
{
    SPlugInMenuModel model;
    const std::string dots = realTime ? "" : "...";
    bool inRun = false;
    SPlugInMenuFamily* family = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        const CPlugIn& e = *m_entries[static_cast<size_t>(i)];
        // Taken from the position before any filtering, so that GetPlugIn finds the same entry for
        // the id.
        const int id = FirstCommandId() + i;
        if (!(realTime ? e.realTime : e.offline))
            continue;
        if (id > LastCommandId())
            break;
        const bool wasInRun = inRun;
        const CPlugIn* next = GetEntry(i + 1);
        // Families are told apart by the shared text object; two with equal words stay separate.
        if (next && e.IsGrouped() && next->GetGroup() == e.GetGroup()) {
            if (!inRun) {
                model.families.push_back({e.GetGroupName(), {}});
                family = &model.families.back();
            }
            inRun = true;
        } else {
            inRun = false;
        }
        if (family) {
            // A member named only by the family's words shows the family's name.
            const std::string& text = e.GetItemName().empty() ? e.GetGroupName() : e.GetItemName();
            family->items.push_back({id, text + dots});
        } else {
            model.singles.push_back({id, e.GetGroupName() + dots});
        }
        if (wasInRun && !inRun && family)
            family = nullptr;
    }
    return model;
}

bool CPlugInManager::UpdateCommandUI(int id, bool selectionEmpty) const
{
    const CPlugIn* e = GetPlugIn(id);
    if (!e)
        return false;
    switch (e->GetCreateAs()) {
    case CPlugIn::createAudioFilter:
        return !selectionEmpty;
    case CPlugIn::createMidiFilter:
        return true;
    case CPlugIn::createEngineOnly:
        break;
    }
    return false;
}

bool CPlugInManager::UpdateCommandUI(int id, CTunemillDoc* doc) const
{
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    return UpdateCommandUI(id, !selection || selection->IsEmpty());
}

bool CPlugInManager::RunCommand(int id, CTunemillDoc* doc)
{
    CPlugIn* e = GetPlugIn(id);
    if (!e)
        return false;
    // Audio plug-ins run at the song's rate.
    if (doc && doc->GetSong())
        CAudioPlugIn::SetSampleRate(doc->GetSong()->GetSampleRate());
    CCommand* command = nullptr;
    if (!e->Create(id, &command) || !command) {
        IPlugInUiHost::Get().Report("The plug-in \"" + e->GetMenuName() + "\" could not be started.");
        return false;
    }
    if (auto* plugIn = dynamic_cast<CCmdPlugIn*>(command))
        plugIn->SetDocument(doc);
    if (!doc) {
        // No document takes the command, so it is deleted here along with the object it owns.
        delete command;
        return false;
    }
    doc->RunCommand(command);
    return true;
}

bool CPlugInManager::ShowHelp(int id) const
{
    const CPlugIn* e = GetPlugIn(id);
    if (!e || e->helpPage.empty())
        return false;
    return IPlugInUiHost::Get().OpenHelpPage(e->helpPage);
}

bool TryPlugInsEnumerated()
{
    if (!g_midiListed) {
        // Set before the listing, so a call made from within Enumerate does not start it again.
        g_midiListed = true;
        CMidiPlugInManager::GetInstance().Enumerate();
    }
    if (!g_audioListed) {
        CLv2World::StartLoading();
        if (!CLv2World::IsLoaded())
            return false;
        g_audioListed = true;
        CAudioPlugInManager::GetInstance().Enumerate();
    }
    return true;
}

void EnsurePlugInsEnumerated()
{
    if (!TryPlugInsEnumerated()) {
        // Get is called between the two tries; the second lists the audio plug-ins if the world
        // then reports itself loaded.
        CLv2World::Get();
        TryPlugInsEnumerated();
    }
}

bool ArePlugInsEnumerated()
{
    // Either list is enough, so this is true even while the LV2 world is still loading.
    return g_midiListed || g_audioListed;
}

bool CAudioPlugInManager::IsScanning() const
{
    // Once the audio list was made, an empty one means none were found, not that a scan is
    // running.
    return !g_audioListed && m_entries.empty();
}

void ResetPlugInDiscovery(bool lv2World)
{
    g_midiListed = g_audioListed = false;
    CAudioPlugInManager::GetInstance().Destroy();
    CMidiPlugInManager::GetInstance().Destroy();
    CLv2World::StopLoading();
    if (lv2World)
        CLv2World::Forget();
}
