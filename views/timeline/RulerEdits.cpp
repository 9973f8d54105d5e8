/*
 * Carries out what the user does on a time ruler: adding, moving and editing markers, dragging the
 * loop and punch ends, finding the region around a tick and running the context menu. Marker
 * changes are made on a copy and handed to the undoable edit functions, so a cancelled dialog
 * leaves the song as it was. Loop and punch changes are set directly and then announced to the
 * views. The marker dialog is a shared hook that must be installed before markers can be edited.
 */
#include "views/timeline/RulerEdits.h"

#include "document/TunemillDoc.h"
#include "editing/AddMarker.h"
#include "editing/Hints.h"
#include "editing/ModifyMarker.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "views/base/CmdTarget.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/timeline/MarkerDialogHook.h"
#include "views/timeline/TimeRulerView.h"

#include <QMenu>
#include <QPoint>
#include <QWidget>

#include <algorithm>

namespace {

// Held in a function so that it is constructed by its first use, even during static
// initialization.
std::function<bool(CSeq*, CMarker&, QWidget*)>& MarkerDialog()
{
    static std::function<bool(CSeq*, CMarker&, QWidget*)> dialog;
    return dialog;
}

// Commands of the ruler's menu; 0 a separator. An item whose text here is set shows it instead
// of the command's menu text (this menu names some commands its own way).
struct SMenuItem {
    int id;
    const char* text;
};
constexpr SMenuItem kMenuCommands[] = {
    {ID_INSERT_MARKER, nullptr},   {0, nullptr},
    {ID_AUTO_SHUTTLE, nullptr},    {ID_SET_LOOP_POINTS, nullptr},     {ID_SELECT_LOOP_REGION, nullptr},
    {0, nullptr},                  {ID_RECORD_OPTIONS, "Record Options..."},
    {ID_SET_PUNCH_POINTS, nullptr}, {ID_SELECT_PUNCH_REGION, nullptr}, {0, nullptr},
    {ID_SNAP_PROPERTIES, nullptr}};

// Offers the command to the ruler's ancestors that take commands, then the main frame and the
// application.
void RunMenuCommand(QWidget* from, int id)
{
    // The search starts at the parent, so the ruler itself is not asked. The first target that
    // handles the command ends it, which keeps a command from running twice.
    for (QWidget* w = from ? from->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* target = dynamic_cast<CCmdTarget*>(w); target && target->OnCmdMsg(id, nullptr))
            return;
    if (IViewHost* app = IViewHost::GetInstalled())
        app->RunCommand(id);
}

// Whether the command's handler on that same route enables it, as the main menus ask.
bool IsMenuCommandEnabled(QWidget* from, int id)
{
    CCmdUI probe(id);
    // The first target that answers decides, even if it answers disabled; the host is not asked
    // after it. With no target and no host the item is greyed.
    for (QWidget* w = from ? from->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* target = dynamic_cast<CCmdTarget*>(w); target && target->OnCmdMsg(id, &probe))
            return probe.IsEnabled();
    IViewHost* app = IViewHost::GetInstalled();
    return app && app->RouteCommand(id, &probe) && probe.IsEnabled();
}

} // namespace

void CTimeRulerView::SetMarkerDialog(std::function<bool(CSeq*, CMarker&, QWidget*)> dialog)
{
    MarkerDialog() = std::move(dialog);
}

bool RunMarkerDialogHook(CSeq* song, CMarker& marker, QWidget* parent)
{
    return MarkerDialog() && MarkerDialog()(song, marker, parent);
}

bool IsRulerLoopOn(const CSeq* song)
{
    return song && (song->GetLoop().stopAtEnd || song->GetLoop().loopContinuously);
}

void AddRulerMarker(CSeq* song, int copyOf, int32_t t, QWidget* parent)
{
    CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    if (!markers)
        return;
    CMarker marker;
    if (copyOf >= 0 && copyOf < markers->GetCount())
        marker = markers->GetEntry(copyOf);
    // Set after the copy, so a duplicated marker takes the new position and not that of its
    // source.
    markers->SetTime(marker, t);
    // While the transport runs no dialog opens and the marker gets an automatic name. When
    // stopped, a cancelled dialog adds nothing, but with no dialog installed the marker is added
    // as it stands.
    if (SongTransport(song).IsRunning()) {
        char name[64] = {};
        markers->NextAutoName(name, sizeof name);
        marker.SetName(name);
    } else if (MarkerDialog() && !MarkerDialog()(song, marker, parent)) {
        return;
    }
    AddMarkerUndoable(song, marker, nullptr);
}

void MoveRulerMarker(CSeq* song, int index, int32_t t)
{
    CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    if (!markers || index < 0 || index >= markers->GetCount())
        return;
    CMarker marker = markers->GetEntry(index);
    markers->SetTime(marker, t);
    ModifyMarkerUndoable(song, index, marker, nullptr);
}

void EditRulerMarker(CSeq* song, int index, QWidget* parent)
{
    CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    if (!markers || index < 0 || index >= markers->GetCount())
        return;
    CMarker marker = markers->GetEntry(index);
    // Unlike adding, editing does nothing when no dialog is installed.
    if (MarkerDialog() && MarkerDialog()(song, marker, parent))
        ModifyMarkerUndoable(song, index, marker, nullptr);
}

void SetRulerLoopEnd(CSeq* song, int grabbedEnd, int32_t t)
{
    if (!song)
        return;
    CSeq::Loop loop = song->GetLoop();
    // An empty loop has no distinct ends to grab, so the side of the click picks one. With both
    // ends at 1000, a click at 400 gives 400 to 1000 and one at 1500 gives 1000 to 1499.
    if (loop.start == loop.end)
        grabbedEnd = t < loop.start ? 1 : 2;
    if (grabbedEnd == 1) {
        loop.start = t;
        if (loop.end < t)
            loop.end = t;
    } else if (grabbedEnd == 2) {
        // The loop's end lands one tick before t. For a loop from 100, dragging the end to 300
        // stores 299; dragging it to 50 pulls the start along and leaves both at 50.
        loop.end = loop.start < t ? t - 1 : t;
        if (t < loop.start)
            loop.start = t;
    }
    // The inner block keeps the CPlayPause object alive across SetLoop and ends it before the
    // views are told.
    if (song->HasAudio()) {
        CPlayPause pause(SongTransport(song), song);
        song->SetLoop(loop);
    } else {
        song->SetLoop(loop);
    }
    if (CTunemillDoc* doc = CTunemillDoc::FromSong(song))
        doc->NotifyViews(nullptr, hintMarkers, -1);
}

// Follows the loop's rules for an empty region and for crossing ends, except that the out point is
// t itself, not t - 1. The points are kept by the transport and not by the song, so the notice
// goes to all song documents.
void SetRulerPunchEnd(CSeq* song, int grabbedEnd, int32_t t)
{
    IPlayTransport& transport = SongTransport(song);
    int32_t in = transport.GetPunchIn(), out = transport.GetPunchOut();
    if (in == out)
        grabbedEnd = t < in ? 1 : 2;
    if (grabbedEnd == 1) {
        in = t;
        if (out < t)
            out = t;
    } else if (grabbedEnd == 2) {
        out = t;
        if (t < in)
            in = t;
    }
    transport.SetPunch(in, out);
    NotifyAllSongDocuments(hintMarkers, -1);
}

// Finds the stretch between markers around tick e, or the whole song without markers, then narrows
// it to the loop or punch region if e lies inside. Returns 1 if the song has markers, 2 if there
// are none but a region narrowed the result, otherwise 0. For a null song from and thru are left
// untouched.
int RulerRegionAt(CSeq* song, int32_t e, int32_t& from, int32_t& thru)
{
    if (!song)
        return 0;
    CMarkerList* markers = song->GetMarkers();
    from = thru = 0;
    const bool hasMarkers = markers && markers->GetCount() > 0;
    if (hasMarkers) {
        const int i = markers->IndexAtTick(e);
        const int32_t ti = markers->GetTime(markers->GetEntry(i));
        int32_t to = 0;
        // Index 0 can also mean a tick before the first marker. With markers at 480 and 1920, tick
        // 100 gives 0 to 479 and tick 960 gives 480 to 1919.
        if (i == 0 && e < ti) {
            from = 0;
            to = ti;
        } else {
            from = ti;
            to = i + 1 < markers->GetCount() ? markers->GetTime(markers->GetEntry(i + 1)) : song->GetEndTime();
        }
        // The maximum keeps thru from falling below from when the next boundary is not after it.
        thru = std::max(from, to - 1);
    } else {
        thru = song->GetEndTime();
    }
    bool narrowed = false;
    auto narrow = [&](bool on, int32_t s, int32_t t) {
        if (!on || !(s < e && e < t))
            return;
        // A region is refused if it starts earlier, or starts at the same tick and ends later. One
        // that starts later is taken even if it ends beyond thru: 960 to 2400 replaces 480 to
        // 1919. The punch region is tested against what the loop left.
        if (s < from || (s == from && thru < t))
            return;
        from = s;
        thru = t;
        narrowed = true;
    };
    narrow(IsRulerLoopOn(song), song->GetLoop().start, song->GetLoop().end);
    const IPlayTransport& transport = SongTransport(song);
    narrow(transport.IsAutoPunch(), transport.GetPunchIn(), transport.GetPunchOut());
    return hasMarkers ? 1 : narrowed ? 2 : 0;
}

void ShowRulerMenu(QWidget* ruler, const QPoint& screen)
{
    QMenu menu(ruler);
    for (const SMenuItem& item : kMenuCommands) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        const SCommandInfo* info = FindCommandInfo(item.id);
        const char* text = item.text ? item.text : info ? info->menuText : "";
        // What follows a tab in the menu text is cut off, so the item shows just its name.
        QAction* action = menu.addAction(QString::fromUtf8(text).split('\t').front());
        action->setData(item.id);
        action->setEnabled(IsMenuCommandEnabled(ruler, item.id));
    }
    // Null when the menu is dismissed without a choice.
    if (QAction* chosen = menu.exec(screen))
        RunMenuCommand(ruler, chosen->data().toInt());
}
