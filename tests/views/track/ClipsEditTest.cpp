// Editing in the clips pane with the mouse and by drag and drop, on MIDI files another program
// wrote: the clip commands, drags within a song (one undo step) and between song windows, checked
// by saving the songs and reading them back with python3-mido.
#include "TrackViewFixture.h"
#include "support/TestPaths.h"

#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "document/DocFile.h"
#include "editing/CmdSplitClips.h"
#include "editing/DragDropOptions.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/registry/Registry.h"
#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/track/ClipsView.h"
#include "views/track/ClipsViewEditor.h"
#include "views/timeline/TimeRulerView.h"
#include "support/TrackEvents.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

// Drives the clips pane with synthetic mouse and drag events on songs that a Python script makes
// in the test's home folder. A drag is played in three steps: a press on the clip, drag data taken
// from the pane's editor and sent to a pane as Qt drag events, and the resulting action handed
// back to the source editor, which then finishes its side. Results are checked as sets of (tick,
// key) pairs, read from the song in memory or from a saved file through the script.
const std::string kClipSongs = hd::test::DataPath() + "/editing/clip_songs.py";

// A note as another program reads it from a saved file: (tick, key), note-ons and note-offs
// counted apart.
struct FileNotes {
    // A multiset, so that two notes at the same tick and key count as two and a doubled paste is
    // noticed.
    std::multiset<std::pair<int, int>> ons;
    int offs = 0;
    int tpb = 0;
};

// Parses the script's output, either "tpb" with one number or a kind followed by channel, tick and
// key. The channel is read to stay in step with the text but not kept. If the script prints
// nothing, the result is empty with tpb 0.
FileNotes ReadNotes(const std::string& path)
{
    FileNotes notes;
    std::istringstream in(TrackViewFixture::Run("/usr/bin/python3 " + kClipSongs + " notes " + path));
    std::string kind;
    while (in >> kind) {
        if (kind == "tpb") {
            in >> notes.tpb;
            continue;
        }
        int channel, tick, key;
        in >> channel >> tick >> key;
        if (kind == "on")
            notes.ons.insert({tick, key});
        else
            ++notes.offs;
    }
    return notes;
}

// Gives each test its song files and fixed drop options, and holds the helpers for opening
// windows, finding clips and playing a drop. The tests are skipped where the script cannot make
// its files.
class ClipsEditTest : public TrackViewFixture {
protected:
    void SetUp() override
    {
        TrackViewFixture::SetUp();
        if (!HasFatalFailure() &&
            Run("/usr/bin/python3 " + kClipSongs + " make " + home.Path() + " 2>/dev/null").empty())
            GTEST_SKIP() << "python3-mido is not available";
        // Drops go without asking.
        CRegKey key("DragDrop", CRegKey::modeCreate);
        // The options are read from the registry by the load call below, so both values have to be
        // written first.
        key.SetDword("AskEveryTime", 0);
        key.SetDword("DropBehavior", 0);
        LoadDragDropOptions();
    }
    void TearDown() override
    {
        // The options are shared by the whole program; defaults go back so that no later test
        // inherits these.
        GetDragDropOptions() = CDragDropOptions{};
        TrackViewFixture::TearDown();
    }
    std::string File(const std::string& name) const { return home.Path() + "/" + name; }
    // A copy of a made file under a new name, so that each window has a song of its own.
    std::string CopyOf(const std::string& name, const std::string& as) const
    {
        std::filesystem::copy_file(File(name), File(as), std::filesystem::copy_options::overwrite_existing);
        return File(as);
    }
    struct Window {
        CTunemillDoc* doc = nullptr;
        CTrackViewFrame* frame = nullptr;
        CClipsView* pane = nullptr;
        CClipsViewEditor* editor = nullptr;
    };
    // Opens a song and gathers the pointers the tests need. The fixture's doc follows the window
    // opened last, so each Window keeps its own, which tests with two songs depend on. If no frame
    // opens, pane and editor stay null, and the tests assert on them before going on.
    Window Open(const std::string& path)
    {
        Window w;
        w.frame = OpenFrame(path);
        w.doc = doc;
        if (!w.frame)
            return w;
        w.pane = w.frame->GetClipsPane();
        w.editor = CClipsViewEditor::Of(w.pane);
        w.frame->resize(1100, 600);
        // Snapping off: drops land exactly where they are aimed.
        if (w.pane && w.pane->GetRuler())
            w.pane->GetRuler()->GetSnapGrid().Enable(false);
        QApplication::processEvents();
        return w;
    }
    // The window in front at its working size, as the user sees it when dragging from or to it.
    static void Raise(Window& w)
    {
        w.frame->showNormal();
        w.frame->resize(1100, 600);
        w.frame->raise();
        w.frame->activateWindow();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // The first clip of the first track with events.
    static CStream* FirstClip(CTunemillDoc* d, int* number = nullptr)
    {
        // Tracks are walked in the dictionary's order and clips without events are passed over, as
        // there is nothing in them to drag or compare.
        const CDict<int, CTrack*>& tracks = d->GetSong()->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i) {
            for (CStream* clip : ClipsOnTrack(tracks.GetValueAt(i)))
                if (clip->GetEventCount() > 0) {
                    if (number)
                        *number = tracks.GetKeyAt(i);
                    return clip;
                }
        }
        return nullptr;
    }
    static int FirstTrackOf(CTunemillDoc* d)
    {
        int number = 0;
        FirstClip(d, &number);
        return number;
    }
    // A point inside a clip's drawn rectangle, where a press grabs it.
    static QPoint Inside(CClipsView* pane, CStream* clip)
    {
        // 12 pixels in from the left edge, or the middle if the clip is narrower than 24: a clip
        // 10 pixels wide is pressed at 5. That keeps the point within short clips.
        const CRect r = pane->GetClipRect(clip);
        return QPoint(std::min(r.left + 12, (r.left + r.right) / 2), (r.top + r.bottom) / 2);
    }
    // Every note of a clip as (tick, key).
    static std::multiset<std::pair<int, int>> ClipNotes(CStream* clip, int32_t shift = 0)
    {
        // The shift is added to each tick, so passing minus the drop time turns pasted notes back
        // into their source times. Events other than notes are left out.
        std::multiset<std::pair<int, int>> out;
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            CEvent e;
            clip->GetEvent(e, i);
            if (e.GetType() == CEvent::Note)
                out.insert({e.GetTime() + shift, e.GetKey()});
        }
        return out;
    }
    // Sends a drag of data into pane at pt, as Qt's drag loop would; answers the drop's action.
    static Qt::DropAction DropAt(CClipsView* pane, QMimeData* data, QPoint pt, Qt::KeyboardModifiers mods)
    {
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(pt, offered, data, Qt::LeftButton, mods);
        QApplication::sendEvent(pane, &enter);
        // A target that refuses the enter event gets no move and no drop, and the caller sees this
        // as an ignored drop.
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(pt, offered, data, Qt::LeftButton, mods);
        QApplication::sendEvent(pane, &move);
        QDropEvent drop(QPointF(pt), offered, data, Qt::LeftButton, mods);
        QApplication::sendEvent(pane, &drop);
        // The action is read after delivery because the pane may change it, and the source has to
        // act on what the pane decided.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

} // namespace

TEST_F(ClipsEditTest, SplitRepeatedlyEveryEightMeasuresPutsClipEdgesAtMeasures9_17_25)
{
    Window w = Open(File("split.mid"));
    ASSERT_TRUE(w.pane && w.editor);
    CStream* clip = FirstClip(w.doc);
    ASSERT_TRUE(clip);
    // A click on the clip selects it; the selection ends in measure 20.
    QTest::mouseClick(w.pane, Qt::LeftButton, Qt::NoModifier, Inside(w.pane, clip));
    CTrkEvtSelection* sel = w.doc->GetSelection();
    ASSERT_TRUE(sel->IsWholeStreamSelected(clip, false));
    const CMeterKeyMap* map = w.doc->GetSong()->GetMeterKeyMap();
    // The selection now ends inside the clip, yet an edge at measure 25 is expected below: the
    // clip is split over its whole length.
    sel->SelectTimeRange(sel->GetFrom(), map->MBTToTicks(20, 2, 0));
    // The options are shared, so they are saved here and put back right after the command, before
    // any check can end the test.
    CCmdSplitClips::Props saved = CCmdSplitClips::GetOptions();
    auto& options = CCmdSplitClips::GetOptions();
    options.kind.SetValue(CCmdSplitClips::splitRepeatedly);
    // Starting at measure 1 with a step of 8 gives edges at 9, 17 and 25.
    options.startMeasure.m_value = 1;
    options.everyMeasures.m_value = 8;
    options.time.m_value = map->MBTToTicks(1, 1, 0);
    ASSERT_TRUE(w.editor->CanRunCommand(ID_CLIPS_SPLIT));
    ASSERT_TRUE(w.editor->OnCommand(ID_CLIPS_SPLIT));
    CCmdSplitClips::GetOptions() = saved;

    int number = 0;
    FirstClip(w.doc, &number);
    CTrack* track = w.doc->GetSong()->GetTrack(number);
    std::vector<int> startMeasures;
    size_t notes = 0;
    for (CStream* part : ClipsOnTrack(track)) {
        if (part->GetEventCount() == 0)
            continue;
        CEvent first;
        part->GetEvent(first, 0);
        // The first note's measure stands for the part's start, and the sorting below makes the
        // order of the clips on the track irrelevant.
        startMeasures.push_back(map->MeasureAt(first.GetTime()));
        notes += ClipNotes(part).size();
    }
    std::sort(startMeasures.begin(), startMeasures.end());
    EXPECT_EQ(startMeasures, (std::vector<int>{1, 9, 17, 25}));
    // The notes of all parts together: a split may neither lose nor double one.
    EXPECT_EQ(notes, 30u);
    w.pane->update();
    QApplication::processEvents();
    Grab(w.pane, "clips-pane-split.png");
    // One step back gives the one clip.
    ASSERT_TRUE(w.doc->GetUndoHistory().Undo());
    int clips = 0;
    for (CStream* clip : ClipsOnTrack(track))
        clips += clip->GetEventCount() > 0;
    EXPECT_EQ(clips, 1);
}

TEST_F(ClipsEditTest, DragWithinThePaneIsOneUndoableMove)
{
    Window w = Open(File("source.mid"));
    ASSERT_TRUE(w.pane && w.editor);
    int number = 0;
    CStream* clip = FirstClip(w.doc, &number);
    ASSERT_TRUE(clip);
    const auto before = ClipNotes(clip);
    const QPoint press = Inside(w.pane, clip);
    // The button is pressed but not released, as at the start of a drag; the drag data is then
    // taken directly, without entering Qt's blocking drag loop.
    QTest::mousePress(w.pane, Qt::LeftButton, Qt::NoModifier, press);
    std::unique_ptr<QMimeData> data(w.editor->MakeDragData());
    // Two measures later, the same row.
    const int32_t shift = 2 * w.doc->GetSong()->GetMeterKeyMap()->TicksPerMeasureAt(0);
    // Adds the pixel distance of two measures to the press point, so the clip is held at the same
    // spot and its start lands exactly on measure 3.
    const QPoint to(press.x() + w.pane->XOfTime(w.doc->GetSong()->GetMeterKeyMap()->MBTToTicks(3, 1, 0)) -
                        w.pane->XOfTime(0),
                    press.y());
    const Qt::DropAction result = DropAt(w.pane, data.get(), to, Qt::NoModifier);
    EXPECT_EQ(result, Qt::CopyAction); // so that the source deletes nothing
    w.editor->FinishDrag(result);
    ASSERT_EQ(w.doc->GetUndoHistory().GetCount(), 1);
    EXPECT_STREQ(w.doc->GetUndoHistory().GetAt(0)->GetName(), "Drag Move");
    // Gathered from all clips on the track, because the moved notes need not be in the same clip
    // object as before.
    std::multiset<std::pair<int, int>> after;
    CTrack* track = w.doc->GetSong()->GetTrack(number);
    for (CStream* clip : ClipsOnTrack(track)) {
        auto part = ClipNotes(clip);
        after.insert(part.begin(), part.end());
    }
    std::multiset<std::pair<int, int>> moved;
    for (auto [t, k] : before)
        moved.insert({t + shift, k});
    EXPECT_EQ(after, moved);
    ASSERT_TRUE(w.doc->GetUndoHistory().Undo());
    std::multiset<std::pair<int, int>> restored;
    for (CStream* clip : ClipsOnTrack(track)) {
        auto part = ClipNotes(clip);
        restored.insert(part.begin(), part.end());
    }
    // One undo has to bring back both the old place and the old notes, with nothing left at the
    // new one.
    EXPECT_EQ(restored, before);
}

TEST_F(ClipsEditTest, DragBetweenSongWindowsMovesAndCtrlCopies)
{
    // Each pass works on copies with names of their own, so neither sees the other's changes.
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        const std::string tag = copy ? "copy" : "move";
        Window source = Open(CopyOf("source.mid", "source-" + tag + ".mid"));
        Window target = Open(CopyOf("target.mid", "target-" + tag + ".mid"));
        ASSERT_TRUE(source.editor && target.editor);
        // Ticks are compared directly between the two songs, which makes sense only with the same
        // timebase.
        ASSERT_EQ(source.doc->GetSong()->GetTimebase(), target.doc->GetSong()->GetTimebase());
        const std::string sourceSaved = File("source-" + tag + "-saved.mid");
        const std::string targetSaved = File("target-" + tag + "-saved.mid");
        const FileNotes sourceBefore = ReadNotes(File("source-" + tag + ".mid"));
        const FileNotes targetBefore = ReadNotes(File("target-" + tag + ".mid"));

        CStream* clip = FirstClip(source.doc);
        ASSERT_TRUE(clip);
        Raise(source);
        ASSERT_GT(source.pane->width(), 100);
        const QPoint press = Inside(source.pane, clip);
        QTest::mousePress(source.pane, Qt::LeftButton, Qt::NoModifier, press);
        CTrkEvtSelection* sel = source.doc->GetSelection();
        const int32_t from = sel->GetFrom();
        // Noted before the drop, since a move takes these notes out of the source.
        const auto dragged = ClipNotes(clip);
        std::unique_ptr<QMimeData> data(source.editor->MakeDragData());

        // Aimed at measure 6 of the target's fifth row, holding the clip where it was grabbed.
        const int32_t at = target.doc->GetSong()->GetMeterKeyMap()->MBTToTicks(6, 1, 0);
        // How far inside the clip the pointer holds it. The same offset is added at the target so
        // that the clip's start, not the pointer, lands on measure 6.
        const int grabX = press.x() - source.pane->XOfTime(from);
        const int grabY = press.y() - source.pane->GetTrackRowRect(FirstTrackOf(source.doc)).top;
        Raise(target);
        ASSERT_GT(target.pane->width(), 100);
        const QPoint to(target.pane->XOfTime(at) + grabX, target.pane->GetTrackRowRect(4).top + grabY);
        const Qt::DropAction result =
            DropAt(target.pane, data.get(), to, copy ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(result, copy ? Qt::CopyAction : Qt::MoveAction);
        // Comes after the drop and before saving: with MoveAction this is where the source loses
        // its notes, with CopyAction it keeps them.
        source.editor->FinishDrag(result);

        ASSERT_TRUE(OnSaveDocument(*source.doc, sourceSaved));
        ASSERT_TRUE(OnSaveDocument(*target.doc, targetSaved));
        const FileNotes sourceAfter = ReadNotes(sourceSaved);
        const FileNotes targetAfter = ReadNotes(targetSaved);
        // The saved file keeps the song's resolution, so ticks from the file and from memory can
        // be compared as they are.
        ASSERT_EQ(sourceAfter.tpb, source.doc->GetSong()->GetTimebase());

        // The target has its own notes and the dragged ones at the drop time.
        std::multiset<std::pair<int, int>> expectedTarget = targetBefore.ons;
        // Each note keeps its distance from the selection's start: one 120 ticks after from is
        // expected 120 ticks after at.
        for (auto [t, k] : dragged)
            expectedTarget.insert({t - from + at, k});
        EXPECT_EQ(targetAfter.ons, expectedTarget);
        // Every note-on needs its note-off, or a note would hang in the saved song.
        EXPECT_EQ(targetAfter.offs, static_cast<int>(targetAfter.ons.size()));
        // The source lost them on a move and kept them on a copy.
        std::multiset<std::pair<int, int>> expectedSource = sourceBefore.ons;
        if (!copy)
            for (auto note : dragged)
                expectedSource.erase(expectedSource.find(note));
        // Erasing through find took out one entry per dragged note, so an equal note elsewhere in
        // the song would still be expected.
        EXPECT_EQ(sourceAfter.ons, expectedSource);
        EXPECT_EQ(sourceAfter.offs, static_cast<int>(sourceAfter.ons.size()));
        if (copy)
            Grab(target.frame, "clips-pane-drop.png");
    }
}

TEST_F(ClipsEditTest, BandsSelectClipsAndAClickMovesNow)
{
    Window w = Open(File("source.mid"));
    ASSERT_TRUE(w.pane && w.editor);
    CTrkEvtSelection* sel = w.doc->GetSelection();
    int number = 0;
    CStream* clip = FirstClip(w.doc, &number);
    ASSERT_TRUE(clip);
    const CRect r = w.pane->GetClipRect(clip);
    // A band around the first clip's row from left of it to right of it selects it alone.
    const QPoint a(std::max(0, r.left - 2), r.top + 1), b(r.right + 2, r.bottom - 1);
    QTest::mousePress(w.pane, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(w.pane, b);
    QTest::mouseRelease(w.pane, Qt::LeftButton, Qt::NoModifier, b);
    EXPECT_TRUE(sel->IsWholeStreamSelected(clip, false));
    int selectedClips = 0;
    // Counts only clips with events; empty ones caught by the band do not matter here.
    for (int i = 0; i < sel->GetStreamCount(); ++i)
        selectedClips += sel->IsStreamSelected(sel->GetStreamAt(i)) && sel->GetStreamAt(i)->GetEventCount() > 0;
    EXPECT_EQ(selectedClips, 1);
    Grab(w.pane, "clips-pane-band.png");
    // A plain click below the clips empties the selection and moves Now there.
    const QPoint click(w.pane->XOfTime(w.doc->GetSong()->GetMeterKeyMap()->MBTToTicks(4, 1, 0)), w.pane->height() - 5);
    QTest::mouseClick(w.pane, Qt::LeftButton, Qt::NoModifier, click);
    EXPECT_FALSE(sel->HasAnySelection() && !sel->IsEmpty());
    // Compared with the time of the clicked pixel and not with measure 4 itself, as a pixel can
    // cover more than one tick.
    EXPECT_EQ(w.doc->GetSong()->GetNow(), w.pane->TimeAtX(click.x()));
}

TEST_F(ClipsEditTest, DroppedFilesMergeASongAndRefuseWhatTheyCannotTake)
{
    Window w = Open(File("target.mid"));
    ASSERT_TRUE(w.pane && w.editor);
    Raise(w);
    QStringList messages;
    // Records the text and answers OK at once, so no message box waits for a user.
    SetMessageBoxHook([&messages](const QString& text, const QString&, unsigned) {
        messages << text;
        return IDOK;
    });
    const int32_t at = w.doc->GetSong()->GetMeterKeyMap()->MBTToTicks(9, 1, 0);
    const QPoint pt(w.pane->XOfTime(at), w.pane->GetTrackRowRect(6).top + 2);
    auto drop = [&](QList<QUrl> urls) {
        // The data lives only in this call, which is enough because the drop is delivered
        // synchronously.
        QMimeData data;
        data.setUrls(urls);
        return DropAt(w.pane, &data, pt, Qt::NoModifier);
    };
    // A song file: its notes come in at the drop time, from the drop track on, as one step.
    const FileNotes source = ReadNotes(File("source.mid"));
    EXPECT_NE(drop({QUrl::fromLocalFile(QString::fromStdString(File("source.mid")))}), Qt::IgnoreAction);
    EXPECT_EQ(w.doc->GetUndoHistory().GetCount(), 1);
    std::multiset<std::pair<int, int>> pasted;
    const CDict<int, CTrack*>& tracks = w.doc->GetSong()->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (tracks.GetKeyAt(i) >= 6)
            for (CStream* clip : ClipsOnTrack(tracks.GetValueAt(i))) {
                // Taking off the drop time gives the source's own ticks, ready to compare with the
                // file. Only tracks from the drop row on are looked at, which leaves the target's
                // earlier notes out.
                auto notes = ClipNotes(clip, -at);
                pasted.insert(notes.begin(), notes.end());
            }
    EXPECT_EQ(pasted, source.ons);
    EXPECT_TRUE(messages.isEmpty());

    // Two files at once, a ".WAV" that holds no wave and a file that is no song: refused with a
    // word to the user, the song unchanged.
    std::filesystem::copy_file(File("source.mid"), File("clip.WAV"));
    {
        // Has a song's extension but no song in it, so the refusal must come from reading the
        // content.
        FILE* junk = std::fopen(File("junk.mid").c_str(), "wb");
        ASSERT_TRUE(junk);
        std::fputs("not a song", junk);
        std::fclose(junk);
    }
    const QList<QList<QUrl>> refused = {
        {QUrl::fromLocalFile(QString::fromStdString(File("source.mid"))),
         QUrl::fromLocalFile(QString::fromStdString(File("target.mid")))},
        {QUrl::fromLocalFile(QString::fromStdString(File("clip.WAV")))},
        {QUrl::fromLocalFile(QString::fromStdString(File("junk.mid")))},
    };
    for (const auto& urls : refused) {
        messages.clear();
        EXPECT_EQ(drop(urls), Qt::IgnoreAction);
        EXPECT_EQ(messages.size(), 1) << urls.front().toString().toStdString();
        // Still the single step of the song merged above; a refused drop may not add one.
        EXPECT_EQ(w.doc->GetUndoHistory().GetCount(), 1);
    }
    // The earlier hook refers to the local message list, so it is replaced before that list goes
    // away.
    SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
}

TEST_F(ClipsEditTest, ADroppedWaveFileComesInAtTheDropRowAndTimeAsOneStep)
{
    Window w = Open(File("target.mid"));
    ASSERT_TRUE(w.pane && w.editor);
    Raise(w);
    // The audio folder lies in the test's home and has to exist before the store is pointed at it.
    std::filesystem::create_directories(File("audio"));
    CAudStore::SetFolder(File("audio"));
    QStringList messages;
    SetMessageBoxHook([&messages](const QString& text, const QString&, unsigned) {
        messages << text;
        return IDOK;
    });
    const std::string wave = File("Tone.wav");
    // Makes a two-second mono tone with sox; the duration check below rests on these two seconds.
    ASSERT_EQ(std::system(("sox -D -n -r 44100 -c 1 -b 16 '" + wave + "' synth 2 sine 440 2>/dev/null").c_str()), 0);
    CSeq* song = w.doc->GetSong();
    // Two past the last track's number, which leaves a row free between them and makes the drop
    // create its track.
    const int row = song->GetTracks().GetKeyAt(song->GetTracks().GetCount() - 1) + 2;
    ASSERT_FALSE(song->GetTrack(row));
    const int32_t aim = song->GetMeterKeyMap()->MBTToTicks(3, 1, 0);
    const QPoint pt(w.pane->XOfTime(aim), w.pane->GetTrackRowRect(row).top + 2);
    // The pixel may not stand for exactly measure 3, so the expected time is read back from the
    // pixel that is dropped on.
    const int32_t at = w.pane->TimeAtX(pt.x());
    const int steps = w.doc->GetUndoHistory().GetCount();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(wave))});
    EXPECT_NE(DropAt(w.pane, &data, pt, Qt::NoModifier), Qt::IgnoreAction);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    EXPECT_EQ(w.doc->GetUndoHistory().GetCount(), steps + 1);
    // One mono event named after the file on a new track at the drop row, centred.
    CTrack* track = song->GetTrack(row);
    ASSERT_TRUE(track);
    std::vector<std::tuple<std::string, int32_t, int64_t>> events;
    for (const TrackEvent& e : EventsOnTrack(track))
        if (const CAudEvent* audio = e.event->GetAudEvent())
            events.emplace_back(audio->GetDescription(), e.time, audio->GetDuration());
    // The duration is in samples at the song's rate, hence two seconds times that rate. Comparing
    // the whole list also proves that only one event came in.
    EXPECT_EQ(events, (std::vector<std::tuple<std::string, int32_t, int64_t>>{{"Tone", at, 2 * song->GetSampleRate()}}));
    EXPECT_EQ(track->GetPan(), 64);
    QApplication::processEvents();
    GrabTo(w.pane, "audio", "clips-wave-drop.png");
    SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
    CAudStore::SetFolder("");
}

TEST_F(ClipsEditTest, DropsOntoThemselvesDoNothingAndLeftwardsStopAtTimeZero)
{
    Window w = Open(File("source.mid"));
    ASSERT_TRUE(w.pane && w.editor);
    Raise(w);
    // The second part starts at tick 120.
    const CDict<int, CTrack*>& tracks = w.doc->GetSong()->GetTracks();
    CStream* clip = nullptr;
    // Counts clips with events across the tracks and keeps the second. A clip that starts after 0
    // is needed, or there would be no room to move left.
    for (int i = 0, found = 0; i < tracks.GetCount() && !clip; ++i)
        for (CStream* c : ClipsOnTrack(tracks.GetValueAt(i)))
            if (c->GetEventCount() > 0 && found++ == 1)
                clip = c;
    ASSERT_TRUE(clip);
    CTrack* track = clip->GetTrack();
    const auto before = ClipNotes(clip);
    ASSERT_EQ(before.begin()->first, 120);
    const QPoint press = Inside(w.pane, clip);

    // Onto itself: no step.
    QTest::mousePress(w.pane, Qt::LeftButton, Qt::NoModifier, press);
    std::unique_ptr<QMimeData> data(w.editor->MakeDragData());
    // Dropped on the very point of the press, so the distance is zero and no step may be recorded.
    w.editor->FinishDrag(DropAt(w.pane, data.get(), press, Qt::NoModifier));
    EXPECT_EQ(w.doc->GetUndoHistory().GetCount(), 0);

    // Far to the left: the material starts at 0.
    QTest::mousePress(w.pane, Qt::LeftButton, Qt::NoModifier, press);
    data.reset(w.editor->MakeDragData());
    // Held some pixels inside, the clip would start before time 0 if dropped at x = 0, so the move
    // is cut short there.
    w.editor->FinishDrag(DropAt(w.pane, data.get(), QPoint(0, press.y()), Qt::NoModifier));
    ASSERT_EQ(w.doc->GetUndoHistory().GetCount(), 1);
    std::multiset<std::pair<int, int>> after;
    for (CStream* clip : ClipsOnTrack(track)) {
        auto part = ClipNotes(clip);
        after.insert(part.begin(), part.end());
    }
    std::multiset<std::pair<int, int>> expected;
    // The whole clip moves by the 120 ticks it had in front of it. Spacing between notes is kept;
    // they are not each pushed to 0.
    for (auto [t, k] : before)
        expected.insert({t - 120, k});
    EXPECT_EQ(after, expected);
}

TEST_F(ClipsEditTest, ALassoClickZoomsInOnBothAxesAndEndsTheLasso)
{
    Window w = Open(File("source.mid"));
    ASSERT_TRUE(w.pane && w.editor && w.pane->GetRuler());
    Raise(w);
    struct Case {
        Qt::KeyboardModifiers mods;
        int direction; // +1 in, -1 out
    } cases[] = {{Qt::NoModifier, 1}, {Qt::AltModifier, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // Switched on anew for each case, because the click before has ended it.
        w.frame->OnCommand(ID_LASSO, 0, nullptr);
        ASSERT_TRUE(w.pane->IsLassoMode());
        const int zoom = w.pane->GetRuler()->GetZoom();
        const int rows = w.frame->GetVerticalZoom();
        QTest::mouseClick(w.pane, Qt::LeftButton, c.mods, QPoint(200, 40));
        // The difference of the two comparisons is 1 for a larger zoom, -1 for a smaller and 0 for
        // none, which matches the direction without fixing the size of the step.
        EXPECT_EQ((w.pane->GetRuler()->GetZoom() > zoom) - (w.pane->GetRuler()->GetZoom() < zoom), c.direction);
        EXPECT_EQ((w.frame->GetVerticalZoom() > rows) - (w.frame->GetVerticalZoom() < rows), c.direction);
        EXPECT_FALSE(w.pane->IsLassoMode());
    }
    // Zooming changes the view and not the song, so nothing is there to undo.
    EXPECT_EQ(w.doc->GetUndoHistory().GetCount(), 0);
}
