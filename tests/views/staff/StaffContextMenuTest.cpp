// The staff view's context menu on a song with a note, a note tied over the bar line, a lyric, an
// expression, a hairpin and two pedal marks: the dialog of the symbol under the pointer, one undo
// step after OK, nothing after Cancel, the warning on a tied head, the pedal template rule and the
// edit menu elsewhere.
#include "StaffViewFixture.h"

#include "editing/UndoHistory.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "ui/ActiveSong.h"
#include "ui/GenDialog.h"
#include "views/staff/HairpinPropsDlg.h"
#include "views/staff/LyricPropsDlg.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace {

// Only types from 0x80 up get a channel. The default of 2 is what the pedal test later expects to
// find as the view's insert channel.
CEvent Event(int type, int32_t t, int channel = 2)
{
    CEvent e;
    e.Init(type, t);
    if (type >= 0x80)
        e.SetChannel(channel);
    return e;
}

} // namespace

// The tests find a symbol on the drawn staff by hit testing, right-click it, let a timer answer
// the dialog that opens, and then read the clip and the undo history. Both Find overloads serve
// this: one gives a point for a kind of hit, the other an event for a type and a time.
class StaffContextMenuTest : public StaffViewFixture {
protected:
    void SetUp() override
    {
        StaffViewFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so going on without
        // this check would use a document setup that never finished.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenDocument(std::string()));
        CSeq* song = doc->GetSong();
        T = song->GetTimebase();
        CTrack* track = song->GetTrack(0) ? song->GetTrack(0) : CTrack::Create(song, 0);
        ASSERT_TRUE(track);
        if (track->GetStreams().GetCount() == 0)
            CStream::Create(track, 0, true);
        // Good only until the first edit swaps the clip; after that, events must be looked up
        // through Find, which fetches the clip again.
        clip = track->GetStreams().GetAt(0);
        // Appends at the end, so the events have to be added in time order: 0, 0, T, 2T, 2T, 3T,
        // 3T.
        auto add = [this](const CEvent& e) { clip->InsertEvents(clip->GetEventCount(), e, 1); };
        CEvent note = Event(CEvent::Note, 0);
        note.SetKey(72);
        note.SetVelocity(90);
        note.SetDuration(T);
        add(note);
        CEvent soft = Event(CEvent::Control, 0);
        // Controller 64 is the sustain pedal in MIDI, where values up to 63 mean released and from
        // 64 on pressed. The 40 here is therefore a release, and the 127 further down a press.
        soft.SetParamNumber(64);
        soft.SetValue(40);
        add(soft);
        CEvent expression = Event(CEvent::Expression, T);
        expression.SetText("dolce");
        add(expression);
        CEvent hairpin = Event(CEvent::Hairpin, 2 * T);
        hairpin.SetCrescendo(true);
        hairpin.SetDuration(T);
        add(hairpin);
        CEvent down = Event(CEvent::Control, 2 * T);
        down.SetParamNumber(64);
        down.SetValue(127);
        add(down);
        // The lyric apart from the pedal marks: where rows meet, the earlier symbol is hit.
        CEvent lyric = Event(CEvent::Lyric, 3 * T);
        lyric.SetText("la");
        add(lyric);
        // Runs from 3T to 5T, past the bar line at 4T, so it is drawn as two tied heads; the
        // second one is what the tied head test clicks.
        CEvent tied = Event(CEvent::Note, 3 * T);
        tied.SetKey(74);
        tied.SetVelocity(90);
        tied.SetDuration(2 * T);
        add(tied);
        doc->SetCurrentTrack(0);
        // The dialogs read their times against the active song.
        SetActiveSong(song);
        frame = OpenStaff();
        ASSERT_TRUE(frame);
        view = frame->GetStaffView();
        ASSERT_EQ(view->GetLayout()->GetStaffCount(), 1);
    }

    // A client point whose hit is of the kind (and passes the check).
    QPoint Find(int kind, const std::function<bool(const StaffHit&)>& check = {})
    {
        // Tries every second pixel, row by row, and returns the first point that fits. When
        // nothing does, the point (-1, -1) makes RightClick return -1, which matches no expected
        // count.
        for (int y = 0; y < view->height(); y += 2)
            for (int x = 0; x < view->width(); x += 2) {
                StaffHit hit;
                if (view->GetPainter()->HitTest(view->LeftMeasure(), x, y, hit, true, false, 0) == kind &&
                    (!check || check(hit)))
                    return {x, y};
            }
        ADD_FAILURE() << "no hit of kind " << kind;
        return {-1, -1};
    }

    // Right-clicks at the point; the dialog that opens gets the action (null: none expected).
    int RightClick(QPoint at, std::function<void(CGenDialog*)> action)
    {
        // Counts the dialogs opened by the click. The timer answers them from inside their own
        // event loops, since sendEvent does not return while a modal dialog is up.
        int dialogs = 0;
        if (at.x() < 0)
            return -1;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            CGenDialog* dlg = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<CGenDialog*>(w);
                    d && d->isVisible() && d->isModal() && !d->property("hdTestSeen").toBool())
                    dlg = d;
            if (!dlg)
                return;
            // Marks the dialog before the action runs, so a tick during the action passes it over,
            // while another dialog opened after it would still be found and counted.
            dlg->setProperty("hdTestSeen", true);
            ++dialogs;
            // Without an action no dialog is expected: one that comes up anyway is cancelled so
            // the click can return, and the count then gives it away.
            if (action)
                action(dlg);
            else
                dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
            // A dialog an action left open (a refused value) is not waited for.
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open: " << typeid(*dlg).name() << " " << dlg->windowTitle().toStdString();
                dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
            }
        });
        timer.start();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &e);
        timer.stop();
        QApplication::processEvents();
        return dialogs;
    }

    static void Type(CGenDialog* dlg, int id, const QString& text)
    {
        // Finds the field by its control id. A failed ASSERT returns from Type only, so the
        // calling action still goes on to press its button.
        auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(dlg, id));
        ASSERT_TRUE(edit);
        edit->setText(text);
    }

    // The event of a kind in the clip now (clips are swapped by edits).
    const CEvent* Find(int type, int32_t t)
    {
        // For types from 0x80 up the mask drops the low four bits, where a status byte carries its
        // channel: a stored 0xB2 matches a request for 0xB0. Types below that are compared whole.
        CStream* c = doc->GetSong()->GetTrack(0)->GetStreams().GetAt(0);
        for (int i = 0; i < c->GetEventCount(); ++i)
            if (c->GetEvent(m_found, i) && (m_found.GetType() & (type >= 0x80 ? 0xF0 : 0xFF)) == type &&
                m_found.GetTime() == t)
                return &m_found;
        return nullptr;
    }
    // Holds the event the second Find returns a pointer to, so the next such call overwrites what
    // an earlier pointer shows.
    CEvent m_found;

    // The steps done (undone ones left out).
    int UndoCount() { return doc->GetUndoHistory().GetCursor(); }

    int T = 120;
    CStream* clip = nullptr;
    CStaffViewFrame* frame = nullptr;
    CStaffView* view = nullptr;
};

TEST_F(StaffContextMenuTest, ATiedContinuationHeadWarnsAndOpensNothing)
{
    const QPoint at = Find(HitTiedNote);
    Grab(frame, "context_song.png");
    // Forgets messages from opening the song and the view, so the one counted below comes from the
    // click.
    messages.clear();
    EXPECT_EQ(RightClick(at, nullptr), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Please click on the first of a series of tied noteheads");
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(StaffContextMenuTest, PedalMarksSetTheInsertChannelAndOnlyAPressedOneTheTemplate)
{
    const int before = StaffPedalTemplate().GetValue();
    // Set to a channel none of the events use, so finding 2 afterwards proves it was taken from
    // the clicked mark.
    view->insertChannel = 9;
    EXPECT_EQ(RightClick(Find(HitPedal, [](const StaffHit& h) { return h.event.GetValue() == 40; }),
                         [](CGenDialog* dlg) { dlg->OnCommand(IDOK, BN_CLICKED, nullptr); }),
              1);
    // OK on the released mark, with value 40, leaves the template as it was, yet still counts as
    // an undo step and still sets the channel.
    EXPECT_EQ(StaffPedalTemplate().GetValue(), before);
    EXPECT_EQ(view->insertChannel, 2);
    EXPECT_EQ(UndoCount(), 1);

    view->insertChannel = 9;
    EXPECT_EQ(RightClick(Find(HitPedal, [](const StaffHit& h) { return h.event.GetValue() == 127; }),
                         [](CGenDialog* dlg) {
                             // Typing 64, the lowest pressed value, shows that the template takes
                             // the value from the dialog and not the 127 the mark had before.
                             Type(dlg, 1305, QStringLiteral("64"));
                             dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
                         }),
              1);
    EXPECT_EQ(StaffPedalTemplate().GetValue(), 64);
    EXPECT_EQ(view->insertChannel, 2);
    EXPECT_EQ(UndoCount(), 2);
    ASSERT_TRUE(Find(CEvent::Control, 2 * T));
    EXPECT_EQ(Find(CEvent::Control, 2 * T)->GetValue(), 64);
}

TEST_F(StaffContextMenuTest, OkIsOneUndoStepAndCancelOrARefusedDurationChangesNothing)
{
    // A lyric changed: one undo step, and undo brings the old text back.
    EXPECT_EQ(RightClick(Find(HitLyric), [](CGenDialog* dlg) {
                  Type(dlg, CLyricPropsDlg::kTextId, QStringLiteral("lo"));
                  dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
              }),
              1);
    ASSERT_TRUE(Find(CEvent::Lyric, 3 * T));
    EXPECT_STREQ(Find(CEvent::Lyric, 3 * T)->GetText(), "lo");
    EXPECT_EQ(UndoCount(), 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_STREQ(Find(CEvent::Lyric, 3 * T)->GetText(), "la");

    // An expression edited, then Cancel: nothing changes.
    const int undo = UndoCount();
    EXPECT_EQ(RightClick(Find(HitExpression), [](CGenDialog* dlg) {
                  Type(dlg, 1204, QStringLiteral("forte"));
                  dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
              }),
              1);
    EXPECT_STREQ(Find(CEvent::Expression, T)->GetText(), "dolce");
    EXPECT_EQ(UndoCount(), undo);

    // A hairpin of 65536 ticks is refused and the dialog stays; a diminuendo of 100 is taken.
    EXPECT_EQ(RightClick(Find(HitHairpin), [](CGenDialog* dlg) {
                  // One more than 65535. The first OK must leave the dialog open, and the same
                  // dialog then gets a valid value and a second OK. It still counts once, because
                  // RightClick has already marked it as seen.
                  Type(dlg, CHairpinPropsDlg::kDurationId, QStringLiteral("65536"));
                  dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
                  EXPECT_TRUE(dlg->isVisible());
                  // Zero beats and 100 ticks, which is read back below as a duration of 100.
                  Type(dlg, CHairpinPropsDlg::kDurationId, QStringLiteral("0:100"));
                  if (auto* dim = dynamic_cast<QAbstractButton*>(GetDlgItem(dlg, CHairpinPropsDlg::kDiminuendoId)))
                      dim->setChecked(true);
                  dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
              }),
              1);
    const CEvent* hairpin = Find(CEvent::Hairpin, 2 * T);
    ASSERT_TRUE(hairpin);
    EXPECT_EQ(hairpin->GetDuration(), 100);
    EXPECT_FALSE(hairpin->IsCrescendo());
    EXPECT_EQ(StaffHairpinTemplate().GetDuration(), 100);
    EXPECT_EQ(UndoCount(), undo + 1);
}

TEST_F(StaffContextMenuTest, ANoteOpensNotePropertiesAndEmptyPaperTheEditMenu)
{
    EXPECT_EQ(RightClick(Find(HitNote, [](const StaffHit& h) { return h.event.GetKey() == 72; }),
                         [](CGenDialog* dlg) {
                             Type(dlg, 1289, QStringLiteral("33"));
                             dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
                         }),
              1);
    ASSERT_TRUE(Find(CEvent::Note, 0));
    EXPECT_EQ(Find(CEvent::Note, 0)->GetVelocity(), 33);
    EXPECT_EQ(UndoCount(), 1);

    std::vector<std::pair<int, bool>> items;
    // Notes each entry's command id and whether it is enabled, in menu order and without the
    // separators, so the comparison below covers order and state together.
    view->SetEditMenuHook([&items](QMenu* menu) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items.emplace_back(a->data().toInt(), a->isEnabled());
    });
    // Five pixels in from the bottom right corner there is no symbol, so the click brings the edit
    // menu and the dialog count stays 0.
    EXPECT_EQ(RightClick(QPoint(view->width() - 5, view->height() - 5), nullptr), 0);
    const std::vector<std::pair<int, bool>> expected = {
        {ID_MIDI_PLUGIN_ROOT, false}, {ID_EDIT_SLIDE, true}, {ID_EDIT_QUANTIZE, true}, {ID_EDIT_GROOVE_QUANTIZE,
         true}, {ID_EDIT_INTERPOLATE, true}, {ID_EDIT_LENGTH, true},
        {ID_EDIT_RETROGRADE, true},  {ID_EDIT_TRANSPOSE, true}, {ID_EDIT_SCALE_VELOCITY, true}, {ID_EDIT_FIT_TO_TIME,
         true}, {ID_EDIT_FIT_IMPROVISATION, true}};
    EXPECT_EQ(items, expected);
}
