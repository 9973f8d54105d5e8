// Panel bodies and panel images: the password, the panel record and the track list, the widget
// chunks (type GUID, record, nine strings, a cluster's children) and the bitmaps section. Every
// count and length read is checked against the bytes left before anything is made for it.
#include "panels/model/Cluster.h"
#include "panels/model/Dependent.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelStream.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/SharedBitmap.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "panels/model/WidgetRecord.h"
#include "platform/sys/File.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// Moves a panel to and from a CFile in two forms: a body (password, record, tracks, one root
// chunk, bitmaps) and a selection image (a count, that many widget chunks, bitmaps). Widget chunks
// nest: a cluster's children are saved inside its own chunk, and the readers recurse the same way.
// Images are shared by key through static tables, and the bitmaps section comes after the widgets,
// so a key read from the file can be looked up only once ReadBitmaps has run, unless its image was
// preloaded. Rings of partners are likewise resolved and checked after the last chunk is in.
constexpr int kChunkHeaderSize = 20;
constexpr int kStringCount = 9;
// The smallest widget chunk: header, record and nine empty strings.
constexpr int64_t kMinWidgetChunk = kChunkHeaderSize + SWidgetRecord::kSize + 4 * kStringCount;
// The smallest bitmap chunk: header, key and an empty image's two bytes.
constexpr int64_t kMinBitmapChunk = kChunkHeaderSize + 4 + 2;

const SPanelGuid& BitmapChunkGuid()
{
    static const SPanelGuid guid = MakePanelGuid(0xBCAB9320, 0x6B24, 0x11D0, {0xBB, 0xF2, 0x00, 0xAA, 0x00, 0xA8, 0x65, 0x9C});
    return guid;
}

// The images of the body being written, by identity, and those of the body being read, by key.
struct SBitmapTables {
    struct SSaved {
        int32_t key;
        CSharedBitmap bitmap;
    };
    std::vector<SSaved> saved;
    // Keys start at 1 because ResolveBitmap takes 0 to mean no image.
    std::unordered_map<const void*, int32_t> keys;
    std::map<int32_t, CSharedBitmap> loaded;
    // Not owned. It stays set until SetBitmapSink is called again, so it must outlive every save
    // made in between.
    CPanel::SKeyedBitmaps* sink = nullptr;
};

// One set of tables serves all panels, so two saves, or two loads, must not be interleaved.
SBitmapTables& Bitmaps()
{
    static SBitmapTables tables;
    return tables;
}

// Every widget the current load made or read into, for the check of its rings.
std::vector<CWidget*>& WidgetsRead()
{
    static std::vector<CWidget*> widgets;
    return widgets;
}

// The length is usually not known yet: callers pass 0 and let PatchLength fill it in once the body
// is written.
void WriteChunkHeader(CFile& file, const SPanelGuid& guid, int32_t length)
{
    file.Write(guid.bytes.data(), 16);
    WritePanelInt(file, length);
}

// Seeks back to a chunk's header and writes its length, then returns to the end.
void PatchLength(CFile& file, int64_t header, int32_t length)
{
    // The length follows the 16 GUID bytes, so a header at 100 has its length at 116.
    const int64_t end = file.GetPosition();
    file.Seek(header + 16, CFile::begin);
    WritePanelInt(file, length);
    file.Seek(end, CFile::begin);
}

// A panel number that counts things which follow, each at least unit bytes.
bool ReadCount(CFile& file, int64_t limit, int64_t unit, int32_t& count)
{
    // Dividing the bytes left avoids the overflow that count * unit could cause: with 1000 bytes
    // left and a unit of 300, at most 3 is accepted.
    return ReadPanelInt(file, count) && count >= 0 && count <= PanelBytesLeft(file, limit) / unit;
}

// Ends a read that opened the bracket: the panel is made ready again whatever happened.
struct SReadBracket {
    CPanel* panel;
    explicit SReadBracket(CPanel* p) : panel(p)
    {
        panel->BeginUpdate();
        panel->SetReady(false);
        CWidget::GetLoadDictionary().RemoveAll();
        // The loaded bitmaps are deliberately not cleared on entry: PreloadBitmaps may have put
        // images there for this read.
        WidgetsRead().clear();
    }
    // Runs on every early return and on a CFileException alike, which is why the readers can
    // simply return false. The list of widgets is emptied because its plain pointers mean nothing
    // once the panel is edited again.
    ~SReadBracket()
    {
        WidgetsRead().clear();
        CPanel::FreeLoadedBitmaps();
        CWidget::GetLoadDictionary().RemoveAll();
        panel->EndUpdate();
        panel->SetReady(true);
    }
};

} // namespace

// ---- widget chunks -------------------------------------------------------------------------

bool CWidget::Save(CFile& file)
{
    // Any failure goes back to this position, so the next write starts over the partial chunk. The
    // file is not shortened.
    const int64_t start = file.GetPosition();
    try {
        // The type GUID comes from the control's factory, so a widget without a control cannot be
        // written.
        if (!m_ctl)
            return false;
        const SPanelGuid guid = m_ctl->GetFactory()->GetClassId();
        WriteChunkHeader(file, guid, 0);
        const int64_t body = file.GetPosition();
        SWidgetRecord record;
        FillRecord(record);
        file.Write(record.bytes, SWidgetRecord::kSize);
        WritePanelString(file, m_ctl->GetText());
        WritePanelString(file, GetValueText());
        // The order of the strings is fixed by the indices in ReadWidgetRest: 0 text, 1 value, 2
        // to 4 first action, 5 to 7 second action, 8 port or track.
        for (CAction* action : {&m_first, &m_second}) {
            WritePanelString(file, action->GetChannelText());
            WritePanelString(file, action->GetFirstText());
            WritePanelString(file, action->GetSecondText());
        }
        WritePanelString(file, m_portAddressed ? GetPortText() : GetTrackText());
        // Only clusters write a child count, and they write it even when it is 0. The reader
        // decides by the widget's class too, so both sides must agree on what is a cluster.
        if (auto* cluster = dynamic_cast<CWCluster*>(this)) {
            WritePanelInt(file, cluster->GetChildCount());
            for (int i = 0; i < cluster->GetChildCount(); ++i)
                if (!cluster->GetChild(i)->Save(file)) {
                    file.Seek(start, CFile::begin);
                    return false;
                }
        }
        // The length leaves out this chunk's own header but includes the whole chunks of its
        // children.
        PatchLength(file, start, int32_t(file.GetPosition() - body));
        return true;
    } catch (const CFileException&) {
        file.Seek(start, CFile::begin);
        return false;
    }
}

// With widget null, the GUID picks the factory and a new widget is made under parent. With widget
// set, as for the root, the chunk is read into it and the GUID is ignored. The header's length is
// not used either: the strings and the child count decide where the chunk ends.
bool CPanel::ReadWidgetChunk(CFile& file, int64_t limit, CWCluster* parent, CWidget*& widget, int depth)
{
    uint8_t header[kChunkHeaderSize];
    if (PanelBytesLeft(file, limit) < kMinWidgetChunk || file.Read(header, kChunkHeaderSize) != uint32_t(kChunkHeaderSize))
        return false;
    if (!widget) {
        SPanelGuid guid;
        std::memcpy(guid.bytes.data(), header, 16);
        CWidgetCtlFactory* factory = CWidgetCtlFactory::FindByClassId(guid);
        if (!factory)
            return false;
        widget = CWidgetCtlFactory::CreateWidget(factory->GetType(), this, parent);
        if (!widget)
            return false;
    }
    // Asked once for each chunk, a cluster before its children, so replayed identifiers must come
    // in that order.
    uint32_t id = 0;
    if (CWidget::NextReplayedId(&id))
        widget->SetId(id);
    WidgetsRead().push_back(widget);
    return ReadWidgetRest(file, limit, widget, depth);
}

// The record and all nine strings are read before any of them is applied, so a chunk cut short
// there leaves the widget's texts and properties alone. A failure among the children comes later,
// when the cluster itself has already been changed.
bool CPanel::ReadWidgetRest(CFile& file, int64_t limit, CWidget* widget, int depth)
{
    SWidgetRecord record;
    if (file.Read(record.bytes, SWidgetRecord::kSize) != uint32_t(SWidgetRecord::kSize))
        return false;
    // Coordinates from the file stay where widths and heights cannot overflow.
    for (int rect = SWidgetRecord::FrameRect; rect < SWidgetRecord::PortAddressed; rect += 4)
        record.Set(rect, std::clamp(record.Get(rect), -kPanelMaxCoordinate, kPanelMaxCoordinate));
    std::string texts[kStringCount];
    bool present[kStringCount];
    for (int i = 0; i < kStringCount; ++i)
        if (!ReadPanelString(file, limit, texts[i], present[i]))
            return false;
    // An absent string is passed on as null, distinct from an empty one. The pointers refer into
    // texts and last only until this method returns.
    auto text = [&](int i) { return present[i] ? texts[i].c_str() : nullptr; };
    if (CWidgetCtl* ctl = widget->GetCtl())
        ctl->SetText(text(0));
    const int32_t kinds[2] = {record.Get(SWidgetRecord::FirstKind), record.Get(SWidgetRecord::SecondKind)};
    const int32_t verbs[2] = {record.Get(SWidgetRecord::FirstVerb), record.Get(SWidgetRecord::SecondVerb)};
    const int32_t params[2] = {record.Get(SWidgetRecord::FirstParam), record.Get(SWidgetRecord::SecondParam)};
    CAction* actions[2] = {&widget->GetFirstAction(), &widget->GetSecondAction()};
    // Action 0 takes strings 2, 3 and 4; action 1 takes 5, 6 and 7.
    for (int a = 0; a < 2; ++a)
        actions[a]->Set(kinds[a], text(2 + 3 * a), text(3 + 3 * a), text(4 + 3 * a), uint32_t(verbs[a]), params[a]);
    if (record.Get(SWidgetRecord::PortAddressed))
        widget->SetPortText(text(8));
    else
        widget->SetTrackText(text(8));
    widget->ApplyRecord(record);
    widget->SetValueText(text(1));

    auto* cluster = dynamic_cast<CWCluster*>(widget);
    if (!cluster)
        return true;
    // Bounds the recursion for nested clusters. The top chunk has depth 0; at kPanelMaxNesting a
    // plain widget has already returned and still loads, but a cluster fails the read even if it
    // is empty.
    if (depth >= kPanelMaxNesting)
        return false;
    int32_t children = 0;
    if (!ReadCount(file, limit, kMinWidgetChunk, children))
        return false;
    for (int32_t i = 0; i < children; ++i) {
        CWidget* child = nullptr;
        if (!ReadWidgetChunk(file, limit, cluster, child, depth + 1))
            return false;
    }
    return true;
}

// Needs ResolveRings to have run, since the walk follows links without a null test. Suppose A, B
// and C were read with A leading to B, B to C and C back to B. From A the walk takes 4 steps
// without meeting A, so A is set to point to itself; B and C each get back to themselves and keep
// their ring.
void CPanel::CheckReadRings()
{
    // Partners come from the file: a widget whose ring does not lead back to it (a partner that
    // names another ring, or identifier 0 naming the first widget read) would send every later
    // walk of the ring round for ever. Such a widget stands alone; the rest are proper cycles.
    const std::vector<CWidget*>& read = WidgetsRead();
    for (CWidget* CWidget::*next : {&CWidget::m_groupNext, &CWidget::m_radioNext}) {
        std::vector<CWidget*> alone;
        for (CWidget* w : read) {
            CWidget* m = w->*next;
            for (size_t steps = 0; m != w && steps <= read.size(); ++steps)
                m = m->*next;
            if (m != w)
                alone.push_back(w);
        }
        for (CWidget* w : alone)
            w->*next = w;
    }
}

// ---- bitmaps ------------------------------------------------------------------------------

int32_t CPanel::RegisterBitmapForSave(const CSharedBitmap& bitmap)
{
    // The same image registered twice gets the same key and is stored once. An empty or unsavable
    // image still uses up a key, but the section will hold no image for it.
    SBitmapTables& t = Bitmaps();
    auto [it, added] = t.keys.emplace(bitmap.GetImp(), int32_t(t.keys.size() + 1));
    if (added && CSharedBitmap::IsSavable(bitmap.GetImp()) && !bitmap.IsEmpty())
        t.saved.push_back({it->second, bitmap});
    return it->second;
}

bool CPanel::WriteBitmaps(CFile& file)
{
    SBitmapTables& t = Bitmaps();
    bool ok = true;
    // With a sink the images go there under their keys, and the section written to the file is
    // just a count of 0, so its layout stays readable.
    if (t.sink) {
        for (SBitmapTables::SSaved& entry : t.saved)
            t.sink->emplace_back(entry.key, entry.bitmap);
        t.saved.clear();
    }
    try {
        WritePanelInt(file, int32_t(t.saved.size()));
        for (SBitmapTables::SSaved& entry : t.saved) {
            const int64_t start = file.GetPosition();
            WriteChunkHeader(file, BitmapChunkGuid(), 0);
            WritePanelInt(file, entry.key);
            if (!entry.bitmap.Write(file)) {
                ok = false;
                break;
            }
            // Unlike the other chunks, the length counts the header.
            PatchLength(file, start, int32_t(file.GetPosition() - start));
        }
    } catch (const CFileException&) {
        ok = false;
    }
    // Cleared after a failure too, so the next save numbers its images from 1 and carries nothing
    // over.
    t.saved.clear();
    t.keys.clear();
    return ok;
}

bool CPanel::ReadBitmaps(CFile& file, int64_t limit)
{
    int32_t count = 0;
    if (!ReadCount(file, limit, kMinBitmapChunk, count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t start = file.GetPosition();
        uint8_t header[kChunkHeaderSize];
        int32_t key = 0;
        if (file.Read(header, kChunkHeaderSize) != uint32_t(kChunkHeaderSize) || !ReadPanelInt(file, key))
            return false;
        // Assembled in 64 bits, so a length with its top bit set becomes a large positive number
        // and fails the upper limit instead of turning negative.
        const int64_t length = int64_t(header[16]) | int64_t(header[17]) << 8 | int64_t(header[18]) << 16 | int64_t(header[19]) << 24;
        // The image is read no further than the chunk says it reaches.
        if (length < kMinBitmapChunk || length > PanelBytesLeft(file, limit) + kChunkHeaderSize + 4)
            return false;
        CSharedBitmap bitmap;
        if (!bitmap.Read(file, start + length))
            return false;
        // Goes to the chunk's stated end even if the image used fewer bytes, so the next chunk is
        // found.
        file.Seek(start + length, CFile::begin);
        // emplace keeps the first entry for a key, so a preloaded image wins over one in the file,
        // and an earlier chunk over a later duplicate.
        Bitmaps().loaded.emplace(key, bitmap);
    }
    return true;
}

// Key 0 succeeds and leaves bitmap as it was; an unknown key fails and also leaves it untouched.
bool CPanel::ResolveBitmap(int32_t key, CSharedBitmap& bitmap)
{
    if (key == 0)
        return true;
    auto it = Bitmaps().loaded.find(key);
    if (it == Bitmaps().loaded.end())
        return false;
    bitmap = it->second;
    return true;
}

void CPanel::FreeLoadedBitmaps()
{
    Bitmaps().loaded.clear();
}

void CPanel::SetBitmapSink(SKeyedBitmaps* sink)
{
    Bitmaps().sink = sink;
}

// Call before the read starts. The images are dropped when that read's SReadBracket ends.
void CPanel::PreloadBitmaps(const SKeyedBitmaps& bitmaps)
{
    for (const auto& [key, bitmap] : bitmaps)
        Bitmaps().loaded.emplace(key, bitmap);
}

// ---- the panel record ---------------------------------------------------------------------

void CPanel::FillRecord(uint8_t* record) const
{
    // Bytes that nothing below fills are written as 0.
    std::memset(record, 0, kPanelRecordSize);
    std::memcpy(record, m_placement, kPanelPlacementSize);
    // Stores the low byte first whatever the machine's byte order; ApplyRecord reads it back the
    // same way, at the same offsets.
    auto put = [record](int offset, int32_t v) {
        for (int i = 0; i < 4; ++i)
            record[offset + i] = uint8_t(uint32_t(v) >> (8 * i));
    };
    put(44, m_recordMode);
    put(48, m_updateMode);
    put(52, m_customized);
    // The grid and the writing display's measures are the window's to give; 0 without one.
    if (m_window)
        m_window->FillPanelRecord(record);
    // Put in after the window has filled its part, so the window cannot overwrite the count that
    // ReadBody relies on.
    put(84, m_tracks.GetCount());
}

void CPanel::SetFramePlacement(const uint8_t* placement)
{
    if (placement)
        std::memcpy(m_placement, placement, kPanelPlacementSize);
}

// The counterpart of FillRecord, except for the track count at 84, which ReadBody takes from the
// record itself.
void CPanel::ApplyRecord(const uint8_t* record)
{
    auto get = [record](int offset) {
        return int32_t(uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 | uint32_t(record[offset + 2]) << 16 |
                       uint32_t(record[offset + 3]) << 24);
    };
    std::memcpy(m_placement, record, kPanelPlacementSize);
    m_recordMode = get(44);
    m_updateMode = get(48);
    m_customized = get(52);
    if (m_window)
        m_window->ApplyPanelRecord(record);
}

// ---- bodies -------------------------------------------------------------------------------

bool CPanel::WriteBody(CFile& file)
{
    bool ok = false;
    CWidget::BeginSaveNumbering();
    try {
        WritePanelString(file, m_password.c_str());
        uint8_t record[kPanelRecordSize];
        FillRecord(record);
        file.Write(record, kPanelRecordSize);
        for (int i = 0; i < m_tracks.GetCount(); ++i)
            WritePanelInt(file, m_tracks.GetKeyAt(i));
        m_root->CollectIds();
        ok = m_root->Save(file);
    } catch (const CFileException&) {
        ok = false;
    }
    // WriteBitmaps stands first so that it runs even when the widgets failed: it is what empties
    // the save tables. With ok in front, && would skip it.
    ok = WriteBitmaps(file) && ok;
    CWidget::EndSaveNumbering();
    if (ok)
        ClearModified();
    return ok;
}

// A negative length means up to the end of the file. Parts are applied as they are read, so a
// false result can leave the panel with the new password, record or tracks, and with its old
// widgets already removed.
bool CPanel::ReadBody(CFile& file, int64_t length, int mode)
{
    const int64_t start = file.GetPosition();
    const int64_t limit = length >= 0 ? start + length : file.GetLength();
    std::string password;
    bool present = false;
    if (!ReadPanelString(file, limit, password, present))
        return false;
    // Kept as stored, blanks and all, so it is written back unchanged.
    m_password = present ? password : std::string();
    uint8_t record[kPanelRecordSize];
    if (PanelBytesLeft(file, limit) < kPanelRecordSize || file.Read(record, kPanelRecordSize) != uint32_t(kPanelRecordSize))
        return false;
    ApplyRecord(record);
    // A panel file takes its name from the host's layout, and the customized flag just read from
    // the record is dropped.
    if (mode == kPanelReadPanelFile) {
        SetName(m_host ? m_host->GetLayoutName() : nullptr);
        ClearCustomized();
    }
    RefreshTitle();
    const int32_t tracks = int32_t(uint32_t(record[84]) | uint32_t(record[85]) << 8 | uint32_t(record[86]) << 16 |
                                   uint32_t(record[87]) << 24);
    if (tracks < 0 || tracks > PanelBytesLeft(file, limit) / 4)
        return false;
    // The present tracks go only when a layout brings its own; a body with none leaves them. In
    // the other modes the numbers are still read, to reach the widgets behind them.
    if (tracks > 0 && mode == kPanelReadLayout)
        ClearTracks();
    for (int32_t i = 0; i < tracks; ++i) {
        int32_t number = 0;
        if (!ReadPanelInt(file, number))
            return false;
        // Without a song (tools) the numbers are kept as read, so they are written back.
        if (mode == kPanelReadLayout && !AddTrack(number) && !m_song)
            m_tracks.SetAt(number, nullptr);
    }
    // A body may end after the tracks, in which case the panel keeps the widgets it has.
    if (PanelBytesLeft(file, limit) > 0) {
        // The body brings widgets: they replace the panel's.
        SReadBracket bracket(this);
        RemoveAll();
        // Passing the existing root makes ReadWidgetChunk fill it instead of creating a second
        // one.
        CWidget* root = m_root.get();
        if (!ReadWidgetChunk(file, limit, nullptr, root, 0) || !ReadBitmaps(file, limit))
            return false;
        m_root->ResolveRings();
        CheckReadRings();
        FinishRead();
    } else {
        BeginUpdate();
        FinishRead();
        EndUpdate();
    }
    // Placed after the bracket's scope, so the host is called when the panel is ready again.
    if (m_host)
        m_host->ApplyPanelPlacement();
    return true;
}

void CPanel::FinishRead()
{
    TrackChanged(-1);
    if (m_window)
        m_window->RecomputeScrollRanges();
    CompileAll(1);
    CDependent::Propagate(this, nullptr);
}

// ---- images -------------------------------------------------------------------------------

bool CPanel::WriteSelectionImage(CFile& file)
{
    // A widget inside a selected cluster travels with the cluster.
    std::vector<CWidget*> tops;
    // With a cluster and its child both selected, only the cluster is listed and the count is 1;
    // otherwise the child would be written twice.
    for (int i = 0; i < m_selection.GetCount(); ++i) {
        CWidget* w = m_selection[i];
        if (!w->GetParent() || !IsWidgetSelected(w->GetParent()))
            tops.push_back(w);
    }
    bool ok = true;
    CWidget::BeginSaveNumbering();
    try {
        WritePanelInt(file, int32_t(tops.size()));
        for (CWidget* w : tops)
            w->CollectIds();
        for (CWidget* w : tops) {
            // One parent identifier is recorded for each top chunk, in the order written, and
            // NextParentForRead takes one for each chunk read. 0 stands for the root itself, which
            // has no parent.
            CWidget::PushTransferParent(w->GetParent() ? w->GetParent()->GetId() : 0);
            if (!w->Save(file)) {
                ok = false;
                break;
            }
        }
    } catch (const CFileException&) {
        ok = false;
    }
    ok = WriteBitmaps(file) && ok;
    CWidget::EndSaveNumbering();
    return ok;
}

// Without a recorded parent the widget goes into the root. A recorded 0 gives null, which tells
// ReadImage that the chunk is the root's own.
CWCluster* CPanel::NextParentForRead()
{
    uint32_t id = 0;
    if (!CWidget::NextTransferParent(&id))
        return m_root.get();
    return dynamic_cast<CWCluster*>(id != 0 ? FindWidgetById(id) : nullptr);
}

// Adds to the panel instead of replacing its widgets, unless the image is the root's. What is read
// becomes selected, on top of any existing selection, so Paste clears that first. When a later
// chunk fails, widgets already read stay in the panel.
bool CPanel::ReadImage(CFile& file, int64_t length)
{
    const int64_t limit = length >= 0 ? file.GetPosition() + length : file.GetLength();
    SReadBracket bracket(this);
    int32_t count = 0;
    if (!ReadCount(file, limit, kMinWidgetChunk, count))
        return false;
    std::vector<CWidget*> read;
    for (int32_t i = 0; i < count; ++i) {
        CWCluster* parent = NextParentForRead();
        CWidget* widget = nullptr;
        if (!parent) {
            // The root's own image: its properties and children are replaced.
            widget = m_root.get();
            m_selection.Remove(widget);
            m_root->DeleteChildren();
        }
        if (!ReadWidgetChunk(file, limit, parent, widget, 0))
            return false;
        // Toggling a selected widget would deselect it, hence the test. The root was taken out of
        // the selection above and is selected again here.
        if (!IsSelected(widget))
            ToggleWidgetSelection(widget);
        read.push_back(widget);
    }
    if (!ReadBitmaps(file, limit))
        return false;
    // Done only after every chunk is read, because a partner may belong to a later one.
    for (CWidget* w : read)
        w->ResolveRings();
    CheckReadRings();
    m_root->FitToChildren(nullptr, false);
    // Acts on the whole selection, bringing the new widgets to the front while they keep their
    // order among themselves.
    ReorderSelection(true);
    TrackChanged(-1);
    if (m_window)
        m_window->RecomputeScrollRanges();
    CDependent::Propagate(this, nullptr);
    return true;
}
