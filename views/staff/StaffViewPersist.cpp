// The staff view's state in window layouts and in the settings: the record of StaffViewState.h
// written whole, and read back with its tracks looked up in the song.
#include "views/staff/StaffView.h"

#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/staff/StaffViewFrame.h"
#include "views/staff/StaffViewState.h"

#include <algorithm>

bool CStaffView::SaveState(CFile& file)
{
    SStaffViewState s;
    if (m_frame)
        m_frame->GetPlacement(s.placement);
    s.snapOn = m_snapOn ? 1 : 0;
    s.fill = m_settings->fill ? 1 : 0;
    s.trim = m_settings->trim ? 1 : 0;
    s.resolution = static_cast<int8_t>(m_settings->resolution);
    s.firstVisibleStaff = GetFirstVisibleStaff();
    s.pointSize = static_cast<int16_t>(m_pointSize);
    s.tool = GetToolKind();
    // The map is ordered by track number, so the numbers are stored in ascending order.
    for (const auto& [number, track] : m_picked)
        s.tracks.push_back(number);
    const std::vector<uint8_t> bytes = EncodeStaffViewState(s);
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

bool CStaffView::LoadState(CFile& file, uint32_t size, bool placementOnly, bool legacy)
{
    const uint32_t header = legacy ? SStaffViewState::kLegacyHeader : SStaffViewState::kHeader;
    if (size < header)
        return false;
    // The fixed part is read first because it holds the track count. The buffer grows only once
    // count and size agree: a newer record with 3 tracks must be 76 + 12 = 88 bytes.
    std::vector<uint8_t> bytes(header);
    if (file.Read(bytes.data(), header) != header)
        return false;
    const int64_t n = StaffViewStateTrackCount(bytes.data(), bytes.size(), legacy);
    // The size must be the header's and the tracks'; counted in 64 bits, no count wraps it.
    if (n < 0 || static_cast<uint64_t>(header) + 4 * static_cast<uint64_t>(n) != size)
        return false;
    bytes.resize(size);
    if (size > header && file.Read(bytes.data() + header, size - header) != size - header)
        return false;
    SStaffViewState s;
    if (!DecodeStaffViewState(bytes.data(), bytes.size(), legacy, s))
        return false;
    // Nothing in the view changes until the whole record is decoded, so a malformed one leaves it
    // as it was. Snapping is restored even when only the placement is wanted.
    m_snapOn = s.snapOn != 0;
    if (!placementOnly) {
        if (!legacy) {
            m_layout->SetFirstVisibleStaff(s.firstVisibleStaff);
            // A point size outside 7 to 128 falls back to 26.
            const int points = s.pointSize >= 7 && s.pointSize <= 128 ? s.pointSize : 26;
            if (points != m_pointSize)
                SetDisplayPointSize(points);
        }
        m_layout->FreeLayout();
        std::map<int, CTrack*> picked;
        CSeq* song = m_layout->GetSong();
        // Numbers without a track in this song are skipped, and a repeated number counts once.
        for (int32_t number : s.tracks)
            if (CTrack* track = song ? song->GetTrack(number) : nullptr)
                picked[number] = track;
        // Set again after Relayout, when the staves of the new tracks are known. Older records
        // start at the first staff.
        const int first = legacy ? 0 : s.firstVisibleStaff;
        m_picked = picked;
        if (!SetStaffTracks())
            return false;
        if (Relayout() == -2)
            return false;
        // The staff stays below the staves there are.
        m_layout->SetFirstVisibleStaff(first);
        if (m_frame)
            m_frame->OnUpdateFrameTitle();
    }
    if (m_frame) {
        SWindowPlacement wp = s.placement;
        // A window saved minimized or maximized (2 or 3 in the Windows show codes) comes back at
        // normal size.
        if (wp.showCmd == 2 || wp.showCmd == 3)
            wp.showCmd = 1;
        m_frame->RestorePlacement(wp);
    }
    m_snapGrid.Enable(m_snapOn);
    SetToolKind(s.tool);
    UpdateVerticalScrollBar();
    InvalidateAll();
    return true;
}
