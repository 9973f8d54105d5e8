/*
 * Shows the parameter page and preset row of one effect from a song's audio or MIDI chains in a
 * window of its own. Attach builds the contents for an effect number and enters the view in a map
 * shared by all views, through which a second view of the same effect is refused. The page, the
 * stream and the preset store are built on one plug-in object, so Detach takes them down before
 * it. Title and saved record look up the effect's place afresh, since it may have moved. LoadState
 * goes from the record to the chain to Attach, and closes the frame when the effect is not found.
 */
#include "plugins/ui/EffectPropsView.h"

#include "audio/AudDocument.h"
#include "console/AuxCustomNames.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/AudFxEffectObject.h"
#include "plugins/PlugInClassId.h"
#include "plugins/TrackMidiFxChain.h"
#include "plugins/ui/EffectPropsViewFactory.h"
#include "plugins/ui/EffectPropsViewMidiObject.h"
#include "plugins/ui/PlugInObjectStream.h"
#include "plugins/ui/PlugInParamPage.h"
#include "song/Seq.h"
#include "song/SeqBag.h"
#include "song/Track.h"
#include "ui/PresetStore.h"
#include "ui/UiStrings.h"
#include "views/base/ChildFrame.h"
#include "views/base/ViewTransport.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>

namespace effectprops {

constexpr int kStrTrackNumber = 17274;  // "Track %d"
constexpr int kStrPresets = 17268;      // "Presets:"

// The open views by effect: a second opening finds the first.
std::map<uint64_t, CEffectPropsView*>& Views()
{
    // The map does not own the views: Attach adds an entry and Detach removes it.
    static std::map<uint64_t, CEffectPropsView*> views;
    return views;
}

#pragma pack(push, 4)
// Written to the file and read back byte for byte, so the order, sizes and packing of these fields
// are the stored format.
struct SStateTail {
    MfxGuid clsid;
    int32_t kind;
    int32_t location;
    int32_t index;
};
#pragma pack(pop)
// LoadState accepts only records of exactly kStateSize bytes, so a change to either structure must
// stop the build here.
static_assert(sizeof(SWindowPlacement) + sizeof(SStateTail) == CEffectPropsView::kStateSize);

CAudDocument* AudioOf(CTunemillDoc* doc)
{
    CSeq* song = doc ? doc->GetSong() : nullptr;
    return song ? song->GetAudDocument() : nullptr;
}

// The chain of that kind and location, when the song has it.
CAudFxChain* ChainAt(CTunemillDoc* doc, int kind, int location)
{
    CAudDocument* audio = AudioOf(doc);
    if (!audio)
        return nullptr;
    // The location comes from a saved record, so a track or loop the song no longer has gives
    // null.
    switch (kind) {
    case SFxPlace::Track: return doc->GetSong()->GetTrack(location) ? CAudFxChains::FindTrackChain(*audio, location) : nullptr;
    case SFxPlace::Loop: return location < audio->GetFxLoopCount() ? CAudFxChains::FindLoopChain(*audio, location) : nullptr;
    case SFxPlace::Master: return CAudFxChains::FindMasterChain(*audio, location);
    default: return nullptr;
    }
}

// "1: Vocal", or "Track 1" for a track without a name.
std::string TrackLocation(CSeq* song, int number)
{
    const CTrack* track = song->GetTrack(number);
    const std::string name = track ? track->GetName() : "";
    // Track numbers count from 0 but are shown from 1: number 0 becomes "1: Vocal" or "Track 1".
    return name.empty() ? LoadUiString(kStrTrackNumber).replace("%d", QString::number(number + 1)).toStdString()
                        : std::to_string(number + 1) + ": " + name;
}

// The effect's record in the track's MIDI chain; false when the index is bad.
bool MidiInfoAt(CSeq* song, int track, int index, FxInfo& info, uint64_t& effect)
{
    CTrackMidiFxChain chain(song, track);
    // A bad index gives effect 0, and info is then not filled in.
    effect = chain.GetEffect(index);
    return effect && chain.GetInfo(index, info);
}

// The aux bus's name as the console shows it.
std::string LoopName(CSeq* song, int loop)
{
    CSeqBag* item = nullptr;
    if (song && song->GetBags().Find(kAuxCustomNamesItem, &item) && item) {
        // A negative length counts as no data.
        const std::vector<std::string> names =
            ReadAuxCustomNames(item->GetData(), static_cast<size_t>(std::max(item->GetLength(), 0)));
        // The stored list may be shorter than the number of buses; loop 0 without an entry falls
        // through to "Aux  1".
        if (static_cast<size_t>(loop) < names.size())
            return names[static_cast<size_t>(loop)];
    }
    return "Aux  " + std::to_string(loop + 1);
}

} // namespace effectprops

using namespace effectprops;

CEffectPropsView::CEffectPropsView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // The view accepts focus by click and by Tab so that focusInEvent can hand it to the page.
    setFocusPolicy(Qt::StrongFocus);
    resize(320, 200);
}

CEffectPropsView::~CEffectPropsView()
{
    // Must run while the members still exist: Qt would delete the child page only after m_object
    // is gone, though the page refers to it. It also takes the view out of the map, so FindView
    // cannot return a deleted view.
    Detach();
}

CEffectPropsView* CEffectPropsView::FindView(uint64_t effect)
{
    const auto it = Views().find(effect);
    return it == Views().end() ? nullptr : it->second;
}

void CEffectPropsView::Detach()
{
    if (m_effect) {
        const auto it = Views().find(m_effect);
        // The entry goes only if it is this view's own.
        if (it != Views().end() && it->second == this)
            Views().erase(it);
    }
    // The order matters: the store holds a pointer to the stream, and the page and the stream
    // refer to the object, which therefore goes last.
    m_effect = 0;
    m_presets.reset();
    delete m_page;
    m_page = nullptr;
    m_stream.reset();
    m_object.reset();
}

bool CEffectPropsView::Attach(uint64_t effect, const FxInfo& info, int kind)
{
    CTunemillDoc* doc = GetDocument();
    CAudDocument* audio = AudioOf(doc);
    // Effect 0 means none. An effect that already has a view is refused, even when that view is
    // this one.
    if (!effect || FindView(effect))
        return false;
    // The new object is made and tested before Detach, so a failed Attach leaves the view's
    // present contents alone.
    std::unique_ptr<CPlugInObject> object;
    if (CTrackMidiFxChain::IsMidiEffect(effect))
        object = std::make_unique<CEffectPropsViewMidiObject>(doc ? doc->GetSong() : nullptr, effect, info.clsid);
    else if (audio)
        object = std::make_unique<CAudFxEffectObject>(*audio, effect, info.clsid);
    // An effect whose plug-in is missing has nothing to show.
    if (!object || !object->IsPresent() || object->GetParamCount() <= 0)
        return false;
    Detach();
    Views()[effect] = this;
    m_effect = effect;
    m_kind = kind;
    m_info = info;
    // The name is read as a C string below and in GetTitle, so its end is made certain.
    m_info.name[sizeof m_info.name - 1] = 0;
    m_object = std::move(object);

    m_page = new CPlugInParamPage(*m_object, QString::fromLocal8Bit(m_info.name));
    // The Qt::Widget flag embeds the page in the view instead of leaving it a window of its own.
    m_page->setParent(this, Qt::Widget);
    m_page->EnsureInitialized();
    // A change by hand means the values no longer match the remembered preset, so it is forgotten;
    // changes that arrive while a preset loads keep it. m_presets is tested because the page
    // exists before the store does.
    m_page->SetOnChange([this] {
        MarkModified();
        if (m_presets && !m_presets->IsLoading())
            m_presets->ForgetRememberedPreset();
    });
    if (!m_tabs) {
        m_tabs = new QTabBar(this);
        SetDlgCtrlID(m_tabs, kTabsId);
        // One page: no tab captions.
        m_tabs->hide();
    }

    // The preset row.
    if (!m_combo) {
        // The row is made once and stays over a Detach, which is why its handlers test m_presets
        // before using it.
        m_label = new QLabel(LoadUiString(kStrPresets), this);
        SetDlgCtrlID(m_label, kPresetLabelId);
        m_combo = new QComboBox(this);
        SetDlgCtrlID(m_combo, kPresetComboId);
        m_combo->setEditable(true);
        // Text typed into the combo names a preset and must not become a list entry by itself when
        // Enter is pressed.
        m_combo->setInsertPolicy(QComboBox::NoInsert);
        m_combo->setMaxVisibleItems(16);
        m_label->show();
        m_combo->show();
        // The activated signal comes only from the user's choice, so filling the list from code
        // loads no preset.
        connect(m_combo, &QComboBox::activated, this, [this](int) {
            if (m_presets)
                m_presets->LoadSelected();
        });
        for (int id : {kSaveId, kDeleteId}) {
            QPushButton* button = AddPresetRowButton(this, id, id == kSaveId, CRect(0, 0, 20, 20));
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (m_presets)
                    id == kSaveId ? m_presets->Save() : m_presets->Delete();
            });
        }
    }
    // Made before the store, which keeps only a bare pointer to it. The same stream also serves
    // the factory presets when the object has them.
    m_stream = std::make_unique<CPlugInObjectStream>(*m_object);
    uint8_t clsid[16];
    ClassIdBytes(m_info.clsid, clsid);
    m_presets = std::make_unique<CPresetStore>(m_combo, clsid, this, m_stream.get(),
                                               m_object->HasFactoryPresets() ? m_stream.get() : nullptr,
                                               m_object->IsAudio() ? CPresetStore::rootAudioPlugIns
                                                                   : CPresetStore::rootMidiPlugIns);
    m_presets->FindRememberedState();
    m_presets->FillList(false);

    // Needs both the page and the preset row, and sets the m_pageRect used next.
    Layout();
    m_page->setGeometry(m_pageRect);
    m_page->show();
    m_page->OnSetActive();
    if (auto* frame = dynamic_cast<CChildFrame*>(GetChildFrame()))
        frame->OnUpdateFrameTitle();
    update();
    return true;
}

void CEffectPropsView::Layout()
{
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    // The row: the label at 5, the combo 6 pixels after it and 30 average characters wide, the
    // two buttons as high as the combo after it; the label centred on the combo.
    const int comboHeight = m_combo->sizeHint().height();
    const int top = 4;
    m_combo->setGeometry(5 + m_label->sizeHint().width() + 6, top, 30 * metrics.averageCharWidth(), comboHeight);
    m_label->setGeometry(5, top + (comboHeight - m_label->sizeHint().height()) / 2, m_label->sizeHint().width(),
                         m_label->sizeHint().height());
    // QRect::right() is the last pixel inside, hence the 1; the 2 is the gap. A combo at 61 and
    // 180 wide has right() 240, so the first button starts at 243 and the second at 263.
    int x = m_combo->geometry().right() + 1 + 2;
    for (int id : {kSaveId, kDeleteId}) {
        QWidget* button = GetDlgItem(this, id);
        button->setGeometry(x, top, 20, comboHeight);
        x += 20;
    }
    const int rowWidth = x + 5;
    // The page two text lines below the row's top, or below the combo when that is higher.
    const int y = top + std::max(comboHeight + 4, 2 * line);
    // The page is at least as wide as the row less the 5-pixel margins on both sides: a row of 288
    // gives a page of 278 or more.
    QSize pageSize = m_page->size().expandedTo(QSize(rowWidth - 10, 0));
    m_pageRect = QRect(QPoint(5, y), pageSize);
    const QSize need(std::max(rowWidth, m_pageRect.right() + 1 + 5), m_pageRect.bottom() + 1 + 5);
    // Frame size less view size is what the borders and caption take. A 336 by 240 frame around a
    // 320 by 200 view that needs 400 by 300 becomes 416 by 340. A maximized frame keeps its size.
    if (QMdiSubWindow* frame = GetChildFrame(); frame && !frame->isMaximized())
        frame->resize(frame->size() - size() + need);
    else
        resize(need);
    setMinimumSize(need);
}

std::string CEffectPropsView::GetTitle() const
{
    CTunemillDoc* doc = GetDocument();
    CAudDocument* audio = AudioOf(doc);
    std::string location;
    SFxPlace place;
    int midiTrack = -1;
    int midiIndex = -1;
    // The MIDI chains are searched first, then the audio chains. An effect found in neither gets
    // its bare name as title; one on the first track reads like "Chorus [1: Vocal]".
    if (doc && CTrackMidiFxChain::FindEffect(doc->GetSong(), m_effect, midiTrack, midiIndex)) {
        location = TrackLocation(doc->GetSong(), midiTrack);
    } else if (audio && CAudFxChains::FindEffect(*audio, m_effect, place)) {
        // AudioOf gave a document, so doc and its song are known to exist here.
        CSeq* song = doc->GetSong();
        switch (place.kind) {
        case SFxPlace::Track: location = TrackLocation(song, place.location); break;
        case SFxPlace::Loop: location = LoopName(song, place.location); break;
        case SFxPlace::Master: location = ViewTransport(doc).GetMainBusDescription(place.location); break;
        default: break;
        }
    }
    std::string title = m_info.name;
    return location.empty() ? title : title + " [" + location + "]";
}

void CEffectPropsView::GetFrameTitle(std::string& title)
{
    title = GetTitle();
}

CAppViewFactory* CEffectPropsView::GetFactory()
{
    return CEffectPropsViewFactory::Instance();
}

bool CEffectPropsView::SaveState(CFile& file)
{
    if (!WritePlacement(file))
        return false;
    // If the effect is in no chain, the record keeps the kind given to Attach with location and
    // index 0.
    SStateTail tail{};
    tail.clsid = m_info.clsid;
    tail.kind = m_kind;
    SFxPlace place;
    CTunemillDoc* doc = GetDocument();
    int midiTrack = -1;
    int midiIndex = -1;
    if (doc && CTrackMidiFxChain::FindEffect(doc->GetSong(), m_effect, midiTrack, midiIndex)) {
        // The record has no kind for MIDI: such an effect is stored as a track effect, and
        // LoadState tells it apart by its class.
        tail.kind = kindTrack;
        tail.location = midiTrack;
        tail.index = midiIndex;
    } else if (CAudDocument* audio = AudioOf(doc); audio && CAudFxChains::FindEffect(*audio, m_effect, place)) {
        tail.kind = place.kind;
        tail.location = place.location;
        tail.index = place.index;
    }
    file.Write(&tail, sizeof tail);
    return true;
}

bool CEffectPropsView::LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile)
{
    // False means the record is not one this view reads. Once it has been read and its kind
    // accepted the result is true, even when the view then closes.
    const bool older = guid == CEffectPropsViewFactory::kOlderGuid;
    if (size != kStateSize || (guid != CEffectPropsViewFactory::kGuid && !older))
        return false;
    SWindowPlacement placement;
    SStateTail tail{};
    if (!ReadPlacement(file, size, placement) || file.Read(&tail, sizeof tail) != sizeof tail)
        return false;
    // In the older record the field is a flag: 0 is a track, anything else a loop.
    if (older)
        tail.kind = tail.kind ? kindLoop : kindTrack;
    if (tail.kind < kindTrack || tail.kind > kindMaster)
        return false;
    // A record that no longer matches the song closes its view without a word.
    CAudFxChain* chain = fromFile ? nullptr : ChainAt(GetDocument(), tail.kind, tail.location);
    FxInfo info{};
    uint64_t effect = 0;
    // Another plug-in may sit at that index by now, so the class must match too.
    if (chain && chain->GetInfo(tail.index, info) && info.clsid == tail.clsid)
        effect = chain->GetEffect(tail.index);
    // A track's record of a MIDI effect names it by its class in the track's MIDI chain.
    CTunemillDoc* doc = GetDocument();
    // Tried only when the audio chain gave no match. With fromFile set neither chain is searched,
    // so the view closes.
    if (!effect && !fromFile && tail.kind == kindTrack && doc && doc->GetSong() && doc->GetSong()->GetTrack(tail.location)) {
        uint64_t midi = 0;
        if (MidiInfoAt(doc->GetSong(), tail.location, tail.index, info, midi) && info.clsid == tail.clsid)
            effect = midi;
    }
    if (!effect || !Attach(effect, info, tail.kind)) {
        CloseFrame();
        return true;
    }
    // Comes after Attach, whose Layout resizes the frame and would undo the restored size.
    RestorePlacement(placement);
    return true;
}

void CEffectPropsView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    // The effect left the song's chains (its track was deleted, its chain emptied): the view goes.
    if (m_object && !m_object->IsPresent()) {
        CloseFrame();
        return;
    }
    // The title is made anew at each update because the track's name or the effect's place may
    // have changed.
    if (auto* frame = dynamic_cast<CChildFrame*>(GetChildFrame()))
        frame->OnUpdateFrameTitle();
    CView::OnUpdate(sender, hint, arg);
}

void CEffectPropsView::OnNewPreset()
{
    // The preset wrote its values into the object, so the page has to read them again.
    if (m_page)
        m_page->Refresh();
    MarkModified();
}

void CEffectPropsView::MarkModified()
{
    if (CTunemillDoc* doc = GetDocument())
        doc->SetModifiedFlag(true);
}

void CEffectPropsView::CloseFrame()
{
    // Closing waits for the event loop, because the callers are still running inside the view that
    // the frame holds. The QPointer turns null if the frame is destroyed before then.
    QPointer<QMdiSubWindow> frame = GetChildFrame();
    if (frame)
        QTimer::singleShot(0, frame, [frame] {
            if (frame)
                frame->close();
        });
}

void CEffectPropsView::showEvent(QShowEvent* e)
{
    if (m_page)
        m_page->show();
    CView::showEvent(e);
}

// The reason is passed on, so the page can tell a Tab from a click.
void CEffectPropsView::focusInEvent(QFocusEvent* e)
{
    // The page takes the keys.
    if (m_page)
        m_page->setFocus(e->reason());
    CView::focusInEvent(e);
}
