// The console kept with the song (its named items) and in window layouts (the 92-byte record).
#include "views/console/ConsoleView.h"

#include "views/base/ConsoleToolBarLink.h"

#include "console/AuxCustomNames.h"
#include "console/ConsoleControl.h"
#include "console/ConsoleItems.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "views/console/AuxStripContainer.h"
#include "views/console/ConsoleEventObserver.h"
#include "views/console/Strip.h"

#include <vector>

namespace {

// The identity a strip record names: the container has none.
int StripRecordIdentity(const CStrip* strip)
{
    // ApplyStripInfo relies on this -1: it turns the identity of a record that names neither a
    // track nor a main bus into -1 before it compares.
    return strip->GetKind() == IConsoleStrip::kAuxContainer ? -1 : strip->GetIdentity();
}

} // namespace

void CConsoleView::StoreInSong()
{
    StoreStateInSong();
}

// Walks the live strips once for two lists, the strip records and the control defaults, then puts
// each item under its own id. It needs m_created: a view whose strips were not built would
// otherwise put empty lists over what the song holds.
void CConsoleView::StoreStateInSong()
{
    CTunemillDoc* doc = CView::GetDocument();
    CSeq* song = doc ? doc->GetSong() : nullptr;
    if (!song || !m_created)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<SStripRecord> strips;
    std::vector<SControlConfig> configs;
    for (const SStripInfo& info : m_strips) {
        CStrip* strip = info.strip.get();
        strips.push_back({StripRecordIdentity(strip), strip->GetKind(), info.hiddenByKind ? 1 : 0, info.visible ? 1 : 0,
                          strip->GetMeterRange(), strip->GetMeterTickStep()});
        std::vector<CConsoleControl*> controls;
        strip->ListRecordableControls(controls);
        for (CConsoleControl* control : controls) {
            // An aux strip's controls are named by the aux index under kind 2.
            const auto* owner = dynamic_cast<const IConsoleStrip*>(control->GetOwner());
            const int kind = owner ? owner->GetKind() : strip->GetKind();
            const int identity = owner ? owner->GetIdentity() : strip->GetIdentity();
            configs.push_back({control->GetId(), kind, identity, control->GetDefaultValue()});
        }
    }
    PutConsoleItem(song, kConsoleVersionItem, WriteConsoleVersion());
    PutConsoleItem(song, kConsoleStripsItem, WriteStripRecords(strips));
    SConsoleGroups groups;
    StoreGroups(groups);
    PutConsoleItem(song, kConsoleGroupsItem, WriteConsoleGroups(groups));
    if (m_auxContainer) {
        // Called once with null for the byte count that sizes the buffer, then again to fill it.
        // The parentheses matter, as braces would make the count an element.
        std::vector<uint8_t> names(m_auxContainer->WriteCustomNames(nullptr));
        m_auxContainer->WriteCustomNames(names.data());
        if (!names.empty())
            PutConsoleItem(song, kAuxCustomNamesItem, names);
    }
    PutConsoleItem(song, kConsoleRemoteItem, CConsoleEventObserver::Get().SaveRemoteData(this));
    PutConsoleItem(song, kConsoleConfigsItem, WriteControlConfigs(configs));
}

// Each item is read on its own, so a song that lacks one still gets the others. The strips have to
// be built first, because records, groups and control defaults are matched against live strips and
// controls; entries that match none are passed over.
void CConsoleView::ReadStateFromSong()
{
    CTunemillDoc* doc = CView::GetDocument();
    const CSeq* song = doc ? doc->GetSong() : nullptr;
    if (!song)
        return;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // A missing or different version does not stop the reading. It goes to ReadStripRecords and,
    // kept as m_storedCurrent, stops ApplyStripInfo from using the meter settings.
    const bool current = GetConsoleItem(song, kConsoleVersionItem, &data, &size) && IsCurrentConsoleVersion(data, size);
    m_storedStrips.clear();
    if (GetConsoleItem(song, kConsoleStripsItem, &data, &size))
        m_storedStrips = ReadStripRecords(data, size, current);
    m_storedCurrent = current;
    ApplyStripInfo();
    SConsoleGroups groups;
    if (GetConsoleItem(song, kConsoleGroupsItem, &data, &size) && ReadConsoleGroups(data, size, &groups))
        LoadGroups(groups);
    if (GetConsoleItem(song, kConsoleRemoteItem, &data, &size))
        CConsoleEventObserver::Get().LoadRemoteData(this, data, size);
    if (GetConsoleItem(song, kConsoleConfigsItem, &data, &size))
        for (const SControlConfig& c : ReadControlConfigs(data, size))
            if (CConsoleControl* control = FindControl(c.kind, c.controlId, c.identity))
                control->SetDefaultValue(c.snapTo);
}

namespace {

// A control as a group record names it: its id, and its strip's identity and kind (an aux strip's
// controls under the aux strip, not the container).
SGroupMember MemberOf(CConsoleControl* control)
{
    SGroupMember m;
    m.controlId = control->GetId();
    if (const auto* owner = dynamic_cast<const IConsoleStrip*>(control->GetOwner())) {
        m.kind = owner->GetKind();
        m.identity = owner->GetIdentity();
    }
    control->GetRemoteValues(&m.start, &m.end);
    return m;
}

} // namespace

// Writes a record for each control group and button group, empty ones too. The list a record joins
// is chosen by the group's own type, not by the getter it came from.
void CConsoleView::StoreGroups(SConsoleGroups& groups) const
{
    for (int i = 0; i < kConsoleGroupCount; ++i)
        for (CConsoleGroupMgr* group : {GetGroup(i), GetButtonGroup(i)}) {
            SGroupRecord record;
            record.index = i;
            record.kind = group->GetType();
            for (CConsoleControl* control : group->GetMembers())
                record.members.push_back(MemberOf(control));
            (group->GetType() == CConsoleGroupMgr::groupButtons ? groups.button : groups.control).push_back(record);
        }
}

void CConsoleView::LoadGroups(const SConsoleGroups& groups)
{
    auto load = [this](const std::vector<SGroupRecord>& records, bool buttons) {
        for (size_t i = 0; i < records.size(); ++i) {
            const SGroupRecord& record = records[i];
            // An index out of range gives way to the record's position in the list: index -1 in
            // the fourth record (i = 3) loads group 3.
            const int at = record.index >= 0 && record.index < kConsoleGroupCount ? record.index : static_cast<int>(i);
            CConsoleGroupMgr* group = buttons ? GetButtonGroup(at) : GetGroup(at);
            if (!group)
                continue;
            // Only control groups take a type from the record, and a type outside absolute to
            // custom leaves the group's as it was.
            if (!buttons && record.kind >= CConsoleGroupMgr::groupAbsolute && record.kind <= CConsoleGroupMgr::groupCustom)
                group->SetTypeOnly(static_cast<CConsoleGroupMgr::EGroupType>(record.kind));
            for (const SGroupMember& m : record.members) {
                CConsoleControl* control = FindControl(m.kind, m.controlId, m.identity);
                // A button record never puts a fader in a button group, nor the other way round.
                if (control && control->IsButton() == buttons)
                    group->Restore(control, m.start, m.end);
            }
        }
    };
    load(groups.control, false);
    load(groups.button, true);
}

// Pairs each stored record with the first live strip of the same kind and identity; live strips
// with no record keep their state. It changes flags and windows but not positions, so a Relayout
// has to follow.
void CConsoleView::ApplyStripInfo()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const SStripRecord& r : m_storedStrips) {
        const int kind = r.kind;
        const bool identified = kind == IConsoleStrip::kMidiTrack || kind == IConsoleStrip::kAudioTrack ||
                                kind == IConsoleStrip::kMainBus;
        // Identity counts for tracks and main buses only: a main-bus record with identity 1 fits
        // main strip 1 alone, while a container record fits the container whatever number it
        // carries.
        const int identity = identified ? r.identity : -1;
        for (SStripInfo& info : m_strips) {
            CStrip* strip = info.strip.get();
            if (strip->GetKind() != kind || StripRecordIdentity(strip) != identity)
                continue;
            info.hiddenByKind = r.hiddenByKind != 0;
            info.visible = r.visible != 0;
            if (info.visible)
                strip->ShowStrip();
            else
                strip->HideStrip();
            strip->SetFollowAutomation(m_followAutomation);
            if (m_storedCurrent) {
                strip->SetMeterRange(r.meterRange);
                strip->SetMeterTickStep(r.meterStep);
            }
            break;
        }
    }
}

// The placement comes first, then twelve words of 4 bytes, 48 in all, which leaves 44 of the 92
// for the placement.
bool CConsoleView::SaveState(CFile& file)
{
    if (!WritePlacement(file))
        return false;
    // LoadState reads these by position: 0 to 3 the shown kinds, 4 to 6 the meter options, 8
    // follow-automation. A change of order here has to be made there as well.
    const int32_t words[12] = {m_showKind[0], m_showKind[1], m_showKind[2], m_showKind[3], m_playbackMeters,
                               m_recordMeters, m_peaksOnly, kMeterPeriodMsec, m_followAutomation,
                               static_cast<int32_t>(m_strips.size()), kConsoleGroupCount, kConsoleGroupCount};
    uint8_t bytes[sizeof words];
    // Low byte first whatever the machine's byte order: 0x01020304 goes out as 04 03 02 01.
    for (size_t i = 0; i < 12; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(static_cast<uint32_t>(words[i]) >> (8 * b));
    file.Write(bytes, sizeof bytes);
    return true;
}

// Everything is read before a member changes, so a record that is too short or cut off returns
// false with the view's settings as they were.
bool CConsoleView::LoadState(CFile& file, const GUID&, uint32_t size, bool)
{
    SWindowPlacement wp;
    if (size < kLayoutRecordSize || !ReadPlacement(file, sizeof wp, wp))
        return false;
    uint8_t bytes[48];
    if (file.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    int32_t words[12];
    for (size_t i = 0; i < 12; ++i)
        words[i] = static_cast<int32_t>(static_cast<uint32_t>(bytes[i * 4]) | static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 |
                                        static_cast<uint32_t>(bytes[i * 4 + 2]) << 16 |
                                        static_cast<uint32_t>(bytes[i * 4 + 3]) << 24);
    for (int k = 0; k < 4; ++k)
        m_showKind[k] = words[k] != 0;
    // The meter period is fixed; the strip count is for other readers; the group counts are the 12.
    m_followAutomation = words[8] != 0;
    RestorePlacement(wp);
    if (m_created) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // The song's strip records come first and the shown kinds after, because a record can make
        // a strip visible whose kind this layout hides.
        ApplyStripInfo();
        ApplyKindVisibility();
        for (SStripInfo& info : m_strips)
            info.strip->SetFollowAutomation(m_followAutomation);
        Relayout();
        // Used up now: a later layout load keeps the strips as the user has since left them
        // instead of going back to the song's records.
        m_storedStrips.clear();
    }
    SetMeterOptions(words[4] != 0, words[5] != 0, words[6] != 0);
    if (m_toolBar)
        m_toolBar->UpdateButtons();
    return true;
}

void CConsoleView::ApplyKindVisibility()
{
    // Strips hidden with their kind come back with it; strips the user hid stay hidden.
    for (SStripInfo& info : m_strips) {
        const int kind = info.strip->GetKind();
        // The slots of m_showKind are 0 MIDI, 1 audio, 2 aux and any other kind, 3 main.
        const int index = kind == IConsoleStrip::kMidiTrack     ? 0
                          : kind == IConsoleStrip::kAudioTrack  ? 1
                          : kind == IConsoleStrip::kMainBus     ? 3
                                                                : 2;
        // Turning a kind off sets a visible strip to hidden with hiddenByKind raised, and turning
        // it on reverses both. A strip the user hid has both flags false and meets neither branch.
        // Positions are left to the caller's Relayout.
        if (!m_showKind[index] && info.visible) {
            info.visible = false;
            info.hiddenByKind = true;
            info.strip->HideStrip();
        } else if (m_showKind[index] && info.hiddenByKind) {
            info.visible = true;
            info.hiddenByKind = false;
            info.strip->ShowStrip();
        }
    }
}
