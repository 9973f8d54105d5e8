// The staff view while the song plays and records on a private JACK server: pages turn when the
// Now time reaches the last, partly shown measure; notes held at the input show as provisional
// heads in the play colour, and after Stop the layout holds the take.
#include "JackTestServer.h"
#include "StaffViewFixture.h"

#include "app/transport/TransportState.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "notation/StaffAssignment.h"
#include "song/PercussionBindings.h"
#include "views/staff/ChordPropsDlg.h"
#include "views/staff/PercussionBindingsPage.h"
#include "resources/CommandIds.h"
#include "support/MouseInput.h"
#include "song/MarkerList.h"
#include "views/staff/StaffTimeRuler.h"
#include "views/staff/StaffTool.h"
#include "views/timeline/TimeRulerView.h"
#include "song/Stream.h"
#include "ui/ScreenColors.h"
#include "support/TrackEvents.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <set>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

class StaffViewJack : public StaffViewFixture {
protected:
    void PrepareHome() override
    {
        REQUIRE_JACK();
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdstaffcap"));
        source = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdstaffsrc"));
        ASSERT_TRUE(capture->IsOpen() && source->IsOpen());
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0="
                                                << capture->CaptureName() << "\n[MIDI Input Devices]\n0="
                                                << source->SourceName() << "\n";
    }

    // The program's event loop and idle work (which sends the Now hints) until the peer has run its
    // cycles up to the frame or the check says stop.
    template <class Check>
    void RunUntil(int64_t frame, Check check)
    {
        while ((source->FrameNow() < frame || source->FrameDone() < frame) && !check()) {
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void RunUntil(int64_t frame)
    {
        RunUntil(frame, [] { return false; });
    }

    // Note heads the layout holds on a staff, over every laid-out slot.
    static int HeadCount(const CStaffLayout& layout, int staff)
    {
        int heads = 0;
        for (int k = 1; k <= layout.GetLastSlot(); ++k)
            for (VoiceNode* v = layout.GetSlot(k).voices[staff]; v; v = v->next)
                for (NoteGroup* g = v->groups; g; g = g->next)
                    for (NoteItem* n = g->notes; n; n = n->next)
                        ++heads;
        return heads;
    }

    // A new song recording everything into its track 0, armed, with a staff view of it.
    void OpenArmedSong(CTrack*& track, CStaffViewFrame*& frame)
    {
        ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
        ASSERT_TRUE(OpenDocument(std::string()));
        CSeq::RecordFilter all;
        all.kindMask = 0xFFFFFFFFu;
        doc->GetSong()->SetRecordFilter(all);
        track = doc->EnsureTrackWithStream(0);
        ASSERT_TRUE(track);
        track->SetRecordArmed(true);
        doc->SetCurrentTrack(0);
        frame = OpenStaff();
        ASSERT_TRUE(frame);
    }

    using Heard = std::vector<std::pair<int, bool>>;
    // The notes (key, on) the capture client got after the mark, once there are count of them
    // (and a little more time for any that should not come); the mark moves on.
    Heard HeardSince(size_t& mark, size_t count)
    {
        EXPECT_TRUE(capture->WaitCaptured(mark + count, 3000)) << capture->CapturedCount() - mark;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Heard notes;
        const auto events = capture->Captured();
        for (size_t i = mark; i < events.size(); ++i) {
            const int status = events[i].size ? events[i].bytes[0] & 0xF0 : 0;
            if (status == 0x90 || status == 0x80)
                notes.emplace_back(events[i].bytes[1], status == 0x90 && events[i].bytes[2] > 0);
        }
        mark = events.size();
        return notes;
    }

    std::unique_ptr<jacktest::PeerClient> capture, source;
};

TEST_F(StaffViewJack, PlayingTurnsThePageWhenNowReachesTheLastPartlyShownMeasure)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
    ASSERT_TRUE(OpenDocument(kBlupi));
    doc->SetCurrentTrack(1);
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    frame->GetStaffView()->SetDisplayPointSize(40); // few measures a page: turns come soon
    CStaffView* view = frame->GetStaffView();
    const CMeterKeyMap* map = doc->GetSong()->GetMeterKeyMap();
    ASSERT_EQ(view->GetLeftTime(), 0);

    struct Turn {
        int32_t from, to;
        int lastMeasureBefore;
    };
    std::vector<Turn> turns;
    int32_t left = view->GetLeftTime();
    int lastMeasure = view->GetLayout()->GetSlot(view->GetLayout()->GetLastSlot()).measure;
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    ASSERT_TRUE(app->IsTransportRunning());
    RunUntil(source->FrameNow() + 40 * jacktest::Rate, [&] {
        if (view->GetLeftTime() != left) {
            turns.push_back({left, view->GetLeftTime(), lastMeasure});
            left = view->GetLeftTime();
            if (turns.size() == 1)
                Grab(frame, "playing_after_page_turn.png");
        }
        lastMeasure = view->GetLayout()->GetSlot(view->GetLayout()->GetLastSlot()).measure;
        return turns.size() >= 3;
    });
    // While the song plays a marker added in the ruler takes the next automatic name at once.
    int dialogs = 0;
    CTimeRulerView::SetMarkerDialog([&dialogs](CSeq*, CMarker&, QWidget*) { return ++dialogs, true; });
    CMarkerList* markers = doc->GetSong()->GetMarkers();
    const int before = markers->GetCount();
    CStaffTimeRulerWnd* ruler = frame->GetRuler();
    const QPoint flag(view->width() / 2, CStaffTimeRulerWnd::MarkerRowBottom() / 2);
    SendMouse(ruler, QEvent::MouseButtonPress, flag, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    SendMouse(ruler, QEvent::MouseButtonRelease, flag, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    CTimeRulerView::SetMarkerDialog(nullptr);
    EXPECT_TRUE(app->IsTransportRunning());
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(markers->GetCount(), before + 1);
    // A letter and a number, as the automatic names go.
    bool named = false;
    for (int i = 0; i < markers->GetCount(); ++i) {
        const std::string name = markers->GetEntry(i).GetName();
        named = named || (name.size() >= 2 && std::isupper(static_cast<unsigned char>(name[0])) &&
                          std::isdigit(static_cast<unsigned char>(name[1])));
    }
    EXPECT_TRUE(named);
    ASSERT_GE(turns.size(), 3u);
    for (const Turn& t : turns) {
        SCOPED_TRACE(std::to_string(t.from) + " -> " + std::to_string(t.to));
        // Forward, to the Now time inside the measure that was last (partly shown) before.
        EXPECT_GT(t.to, t.from);
        EXPECT_EQ(map->MeasureAt(t.to), t.lastMeasureBefore);
        EXPECT_GT(t.lastMeasureBefore, map->MeasureAt(t.from));
    }
}

// Notes played into the input while recording show at once: a finished one as it will stay, one
// still held as a provisional head in the play colour; none of them can be picked. After Stop the
// layout holds the take from the track itself, and the view's copy is gone.
TEST_F(StaffViewJack, NotesBeingRecordedShowWhileHeldAndTheLayoutHoldsTheTakeAfterStop)
{
    CTrack* track = nullptr;
    CStaffViewFrame* frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenArmedSong(track, frame));
    CStaffView* view = frame->GetStaffView();
    EXPECT_EQ(view->GetRecordingCopy(), nullptr);

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    ASSERT_NE(app->GetTransportState().recording, 0);
    const int64_t at = source->FrameNow() + jacktest::Rate / 4;
    ASSERT_TRUE(source->Schedule(at, {0x90, 60, 100}));
    ASSERT_TRUE(source->Schedule(at + jacktest::Rate / 4, {0x80, 60, 0}));
    ASSERT_TRUE(source->Schedule(at + jacktest::Rate / 2, {0x90, 64, 100})); // held on
    RunUntil(at + jacktest::Rate);
    QApplication::processEvents();

    // The take is no clip of the track yet; the view shows the view's copy of it.
    EXPECT_EQ(track->GetStreams().GetAt(0)->GetEventCount(), 0);
    const CStream* copy = view->GetRecordingCopy();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetEventCount(), 2);
    int32_t heldTime = 0;
    const CEvent* held = copy->GetEventPtr(1, &heldTime);
    EXPECT_EQ(copy->GetEventPtr(0, nullptr)->GetKey(), 60);
    EXPECT_NE(copy->GetEventPtr(0, nullptr)->GetDuration(), 0xFFFF);
    EXPECT_EQ(held->GetKey(), 64);
    EXPECT_EQ(held->GetDuration(), 0xFFFF);
    const std::vector<const CStream*> live = HeadClips(*view->GetLayout(), 0);
    EXPECT_EQ(std::count(live.begin(), live.end(), copy), static_cast<long>(live.size()));
    EXPECT_GE(live.size(), 2u);

    // The held head is drawn in the play colour, where its time lies; nothing else is.
    view->repaint();
    const QImage picture = view->grab().toImage();
    Grab(frame, "recording_held_note.png");
    const QRgb play = ToQColor(GetScreenColor(scNoteOn)).rgb() & 0xFFFFFF;
    int left = INT32_MAX, right = INT32_MIN;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == play) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LE(left, right) << "no head in the play colour";
    const int headX = view->GetPainter()->TimeToX(heldTime) - view->GetLayout()->GetOriginX();
    const int w = view->GetLayout()->GetMetrics().headWidth;
    EXPECT_LE(right - left, 3 * w);
    EXPECT_GE(headX, left - w);
    EXPECT_LE(headX, right + w);
    // A click on it picks nothing.
    for (int y = 0; y < view->height(); ++y) {
        StaffHit hit;
        const int kind = view->HitTest({(left + right) / 2, y}, hit, true, false, false);
        EXPECT_FALSE((kind == HitNote || kind == HitTiedNote) && hit.note.clip == copy) << y;
    }

    ASSERT_TRUE(source->Schedule(source->FrameNow() + 480, {0x80, 64, 0}));
    RunUntil(source->FrameNow() + jacktest::Rate / 10);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    QApplication::processEvents();
    EXPECT_EQ(app->GetTransportState().recording, 0);
    EXPECT_EQ(view->GetRecordingCopy(), nullptr);
    // Every head now comes from a clip of the track, and both notes are there.
    std::set<const CStream*> clips;
    for (CStream* clip : ClipsOnTrack(track))
        clips.insert(clip);
    const std::vector<const CStream*> after = HeadClips(*view->GetLayout(), 0);
    EXPECT_GE(after.size(), 2u);
    for (const CStream* c : after)
        EXPECT_TRUE(clips.count(c));
    std::vector<int> keys;
    for (const CStream* c : clips)
        for (int i = 0; i < c->GetEventCount(); ++i)
            if (const CEvent* e = c->GetEventPtr(i, nullptr); e->GetType() == CEvent::Note)
                keys.push_back(e->GetKey());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int>{60, 64}));
    view->repaint();
    Grab(frame, "recording_stopped.png");
}

// The sustain pedal pressed, let go and pressed again while recording: the marks show at once
// in the pedal row under the staff, the last one in the play colour and the earlier ones in
// black; after Stop the layout holds the three from the track itself.
TEST_F(StaffViewJack, PedalMarksBeingRecordedShowTheLatestInThePlayColour)
{
    CTrack* track = nullptr;
    CStaffViewFrame* frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenArmedSong(track, frame));
    CStaffView* view = frame->GetStaffView();
    ASSERT_TRUE(view->GetStaffDoc()->showPedalEvents);

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    ASSERT_NE(app->GetTransportState().recording, 0);
    const int64_t at = source->FrameNow() + jacktest::Rate / 4;
    // In time order: the peer sends its queue as it stands.
    ASSERT_TRUE(source->Schedule(at, {0x90, 60, 100}));
    ASSERT_TRUE(source->Schedule(at, {0xB0, 64, 127}));
    ASSERT_TRUE(source->Schedule(at + jacktest::Rate / 8, {0x80, 60, 0}));
    ASSERT_TRUE(source->Schedule(at + jacktest::Rate / 2, {0xB0, 64, 0}));
    ASSERT_TRUE(source->Schedule(at + jacktest::Rate, {0xB0, 64, 100})); // held down
    RunUntil(at + jacktest::Rate + jacktest::Rate / 4);
    QApplication::processEvents();

    // The marks the layout shows on the staff, from the view's copy of the take.
    auto pedals = [&] {
        std::vector<std::pair<const CStream*, int32_t>> marks;
        const CStaffLayout& layout = *view->GetLayout();
        for (int k = 1; k <= layout.GetLastSlot(); ++k)
            for (const SymbolRef* r = layout.GetSlot(k).symbols[0]; r; r = r->next) {
                int32_t time = 0;
                const CEvent* e = r->clip->GetEventPtr(r->event, &time);
                if (e && e->GetType() == CEvent::Control && e->GetData1() == 64)
                    marks.emplace_back(r->clip, time);
            }
        return marks;
    };
    const CStream* copy = view->GetRecordingCopy();
    ASSERT_TRUE(copy);
    const auto live = pedals();
    ASSERT_EQ(live.size(), 3u);
    for (const auto& m : live)
        EXPECT_EQ(m.first, copy);

    view->repaint();
    const QImage picture = view->grab().toImage();
    Grab(frame, "recording_pedal_marks.png");
    const QRgb play = ToQColor(GetScreenColor(scNoteOn)).rgb() & 0xFFFFFF;
    QRect lit;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == play)
                lit |= QRect(x, y, 1, 1);
    ASSERT_FALSE(lit.isEmpty()) << "no mark in the play colour";
    const int ox = view->GetLayout()->GetOriginX();
    const int w = view->GetLayout()->GetMetrics().headWidth;
    const int lastX = view->GetPainter()->TimeToX(live[2].second) - ox;
    EXPECT_LE(lit.width(), 3 * w); // one glyph
    EXPECT_LE(std::abs(lit.center().x() - lastX), w);
    // The earlier two marks in the same row, in black. Only their middles are looked at: where the
    // take starts late in the first beat the marks stand so close that half a "Ped" (wider than a
    // head) reaches into the neighbour's head width.
    for (int i = 0; i < 2; ++i) {
        const int x = view->GetPainter()->TimeToX(live[i].second) - ox;
        int black = 0, played = 0;
        for (int y = lit.top(); y <= lit.bottom(); ++y)
            for (int dx = -w / 2; dx <= w / 2; ++dx) {
                const QRgb c = picture.pixel(std::clamp(x + dx, 0, picture.width() - 1), y) & 0xFFFFFF;
                black += c == 0;
                played += c == play;
            }
        EXPECT_GT(black, 0) << "mark " << i;
        EXPECT_EQ(played, 0) << "mark " << i;
    }

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    QApplication::processEvents();
    EXPECT_EQ(view->GetRecordingCopy(), nullptr);
    const auto after = pedals();
    ASSERT_EQ(after.size(), 3u);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].first->GetTrack(), track);
        EXPECT_EQ(after[i].second, live[i].second);
    }
}

// The scrub tool heard at the capture client: notes start and stop in the pointer's order, a move
// within the same time sends nothing, a note begun within the pre-scan's 16 measures before the
// view sounds and an earlier one does not, a short note sounds for the minimum highlight, and the
// release leaves no note hanging.
TEST_F(StaffViewJack, ScrubSendsTheNotesUnderThePointerInOrder)
{
    ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    const int T = song->GetTimebase();
    const CMeterKeyMap* map = song->GetMeterKeyMap();
    CTrack* track = doc->EnsureTrackWithStream(0);
    ASSERT_TRUE(track);
    CStream* clip = track->GetStreams().GetAt(0);
    const int32_t bar20 = map->MBTToTicks(20, 1, 0);
    auto add = [&](int32_t t, int key, int duration) {
        CEvent e;
        e.Init(CEvent::Note, t);
        e.SetKey(key);
        e.SetVelocity(80);
        e.SetDuration(duration);
        ASSERT_TRUE(clip->AppendEvent(e));
    };
    add(0, 36, 0xFFFE);                                  // begun before the pre-scan: not heard
    add(map->MBTToTicks(10, 1, 0), 48, bar20 + 8 * T - map->MBTToTicks(10, 1, 0)); // heard
    add(bar20, 60, T - 10);
    add(bar20 + T, 62, T - 10);
    add(bar20 + 3 * T, 67, 5);                           // shorter than the minimum highlight
    doc->SetCurrentTrack(0);
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    view->ScrollHorizontally(5, 20);
    ASSERT_EQ(view->GetLeftTime(), bar20);
    view->setFocus();
    Key(view, Qt::Key_B);
    ASSERT_TRUE(view->GetTool()->IsScrubTool());

    const int shortest = view->GetStaffDoc()->halfGridTicks + 1;
    ASSERT_GT(shortest, 5);
    auto xAt = [&](int32_t from, int32_t to) {
        for (int x = 0; x < view->width(); ++x)
            if (const int32_t t = view->TimeAtX(x, false); t >= from && t < to)
                return x;
        ADD_FAILURE() << "no x for " << from << ".." << to;
        return 0;
    };
    const int x0 = xAt(bar20 + 1, bar20 + T / 2), x1 = xAt(bar20 + T + 1, bar20 + T + T / 2);
    const int x2 = xAt(bar20 + 3 * T + 5, bar20 + 3 * T + shortest);
    const int y = view->height() / 2;
    size_t mark = capture->CapturedCount();
    // (key, on) of the notes heard since the mark.
    auto heard = [&](size_t count) { return HeardSince(mark, count); };
    SendMouse(view, QEvent::MouseButtonPress, {x0, y}, Qt::LeftButton, Qt::LeftButton);
    Heard first = heard(2);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (Heard{{48, true}, {60, true}}));
    Grab(frame, "scrub_line.png");
    SendMouse(view, QEvent::MouseMove, {x0, y + 7}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(heard(0).empty());
    SendMouse(view, QEvent::MouseMove, {x1, y}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(heard(2), (Heard{{60, false}, {62, true}}));
    SendMouse(view, QEvent::MouseMove, {x2, y}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(heard(2), (Heard{{62, false}, {67, true}}));
    SendMouse(view, QEvent::MouseButtonRelease, {x2, y}, Qt::LeftButton, Qt::NoButton);
    Heard last = heard(2);
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (Heard{{48, false}, {67, false}}));
    EXPECT_FALSE(view->IsScrubbing());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

} // namespace

// The draw tool's provisional note heard at the capture client: each new pitch of the drag is
// turned on after the previous one is turned off, and the release turns the last one off.
TEST_F(StaffViewJack, TheDrawToolSoundsEachNewPitchOfTheDragAndSilencesItAtTheRelease)
{
    ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
    ASSERT_TRUE(OpenDocument(std::string()));
    const int T = doc->GetSong()->GetTimebase();
    ASSERT_TRUE(doc->EnsureTrackWithStream(0));
    doc->SetCurrentTrack(0);
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    view->setFocus();
    ASSERT_TRUE(view->GetTool()->IsDrawTool());
    auto place = [&](int key) {
        for (int x = 0; x < view->width(); ++x)
            for (int y = 0; y < view->height(); ++y) {
                StaffHit hit;
                if (view->HitTest({x, y}, hit, false, false, true) == HitStaff && hit.event.GetTime() == T &&
                    hit.event.GetKey() == key)
                    return QPoint(x, y);
            }
        ADD_FAILURE() << "no place for " << key;
        return QPoint();
    };
    const QPoint g = place(67), a = place(69), b = place(71);
    size_t mark = capture->CapturedCount();
    auto heard = [&](size_t count) { return HeardSince(mark, count); };
    SendMouse(view, QEvent::MouseButtonPress, g, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(heard(1), (Heard{{67, true}}));
    SendMouse(view, QEvent::MouseMove, g + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(heard(0).empty());
    SendMouse(view, QEvent::MouseMove, a, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(heard(2), (Heard{{67, false}, {69, true}}));
    SendMouse(view, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(heard(2), (Heard{{69, false}, {71, true}}));
    Grab(frame, "draw_preview_note.png");
    SendMouse(view, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(heard(1), (Heard{{71, false}}));
    // The note inserted is the last one heard.
    const CStream* clip = doc->GetSong()->GetTrack(0)->GetStreams().GetAt(0);
    ASSERT_EQ(clip->GetEventCount(), 1);
    EXPECT_EQ(clip->GetEventPtr(0, nullptr)->GetKey(), 71);
}

// The chord dialog's Play through the track to the capture peer: the sounding strings from the
// lowest, 166 ms apart, each stopped 1000 ms after the last began.
TEST_F(StaffViewJack, ChordPlaySendsItsStringsApartAndStopsThemAfterASecond)
{
    ASSERT_EQ(app->GetEngine()->GetMidiPorts().GetMidiOutPortCount(), 1);
    ASSERT_TRUE(OpenDocument(std::string()));
    CTrack* track = doc->EnsureTrackWithStream(0);
    ASSERT_TRUE(track);
    CEvent chord;
    chord.InitText(CEvent::Chord, "C");
    CChordPropsDlg dlg(chord, track, app->GetMainFrame());
    dlg.show();
    dlg.EnsureInitialized();
    dlg.OnNewGrid();
    const int frets[6] = {0, 3, 2, 0, 1, 0};
    for (int s = 0; s < 6; ++s) {
        dlg.Chord().SetChordFret(s, frets[s]);
        dlg.Chord().SetChordFinger(s, s == 0 ? -1 : frets[s] ? frets[s] : 0);
    }
    size_t mark = capture->CapturedCount();
    dlg.OnPlay();
    const int64_t until = source->FrameNow() + 3 * jacktest::Rate;
    RunUntil(until, [&] { return !dlg.IsPlaying() && capture->CapturedCount() >= mark + 10; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto events = capture->Captured();
    std::vector<jacktest::PeerClient::Event> ons, offs;
    for (size_t i = mark; i < events.size(); ++i) {
        const int status = events[i].bytes[0] & 0xF0;
        if (status == 0x90 && events[i].bytes[2] > 0)
            ons.push_back(events[i]);
        else if (status == 0x80 || status == 0x90)
            offs.push_back(events[i]);
    }
    const int keys[5] = {45 + 3, 50 + 2, 55, 59 + 1, 64};
    ASSERT_EQ(ons.size(), 5u);
    ASSERT_EQ(offs.size(), 5u) << "as many note-offs as note-ons";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ons[i].bytes[1], keys[i]);
        if (i > 0) {
            const double ms = (ons[i].usecs - ons[i - 1].usecs) / 1000.0;
            EXPECT_GE(ms, 150) << i;
            EXPECT_LT(ms, 400) << i;
        }
    }
    EXPECT_GE((offs.front().usecs - ons.back().usecs) / 1000.0, 980);
    dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}

// A note played into the MIDI input while the percussion page's Display As list has the focus
// selects that display note, but only a natural between 53 and 91.
TEST_F(StaffViewJack, PercussionPageLearnsNaturalsFromTheInput)
{
    ASSERT_TRUE(source) << "no private JACK server";
    ASSERT_TRUE(OpenDocument(std::string()));
    CTrack* track = doc->EnsureTrackWithStream(0);
    ASSERT_TRUE(track);
    doc->SetCurrentTrack(0);
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    track->SetPercussionBindings(MakeDefaultPercussionBindings(0));
    CPercussionBindingsPropPage page(frame->GetStaffView());
    page.SetTrack(track, frame->GetStaffView()->GetLayout()->GetStaff(0));
    page.show();
    page.EnsureInitialized();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.GetDisplayList()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(page.GetDisplayList()->hasFocus());
    for (int note : {61, 52, 93, 67}) {
        page.GetDisplayList()->setCurrentRow(-1);
        page.GetDisplayList()->clearSelection();
        const int64_t at = source->FrameNow() + jacktest::Rate / 20;
        ASSERT_TRUE(source->Schedule(at, {0x90, static_cast<uint8_t>(note), 100}));
        ASSERT_TRUE(source->Schedule(at + jacktest::Rate / 20, {0x80, static_cast<uint8_t>(note), 0}));
        RunUntil(at + jacktest::Rate / 2);
        EXPECT_EQ(page.SelectedDisplayNote(), note == 67 ? 67 : -1) << note;
    }
    page.close();
}
