// The panel view in the program: View > Panelcraft on selected tracks, the strip and its design
// mode, the document's hints, titles, Edit in design mode, the body in the song's layout and in
// panel files, and a creation that fails. Pictures go to build/test/test-output/panels.
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "document/WindowLayout.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "document/MidiInput.h"
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "panels/model/PanelFileFrame.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelMetrics.h"
#include "panels/ui/PanelDC.h"
#include "platform/sys/File.h"
#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "support/MouseInput.h"
#include "support/TestPaths.h"
#include "ui/ChkBit.h"
#include "views/base/AppViews.h"
#include "views/panel/PanelEventObserver.h"
#include "views/panel/PanelView.h"
#include "views/panel/PanelViewFactory.h"
#include "views/panel/PanelViewFrame.h"
#include "views/panel/PanelWnd.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kBlupi = "/usr/share/planetblupi/music/music000.mid";

class PanelViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterPanelViewFactory();
    }
    // The song with its first three tracks selected.
    void OpenSong()
    {
        if (!std::filesystem::exists(kBlupi))
            GTEST_SKIP() << kBlupi << " is not installed (planetblupi-music-midi)";
        ASSERT_TRUE(OpenDocument(kBlupi));
        const auto& tracks = doc->GetSong()->GetTracks();
        ASSERT_GE(tracks.GetCount(), 3);
        doc->GetSelection()->SelectNone();
        for (int i = 0; i < 3; ++i) {
            selected.push_back(tracks.GetKeyAt(i));
            doc->GetSelection()->SelectTrack(tracks.GetKeyAt(i), true);
        }
        // The current track is among the command's tracks too.
        doc->SetCurrentTrack(selected[0]);
    }
    CPanelViewFrame* Open()
    {
        if (!OpenView(doc, CPanelViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        return dynamic_cast<CPanelViewFrame*>(app->GetMainFrame()->GetMdiArea()->activeSubWindow());
    }
    // The song with three tracks selected and a panel view on them; null when skipped or failed.
    CPanelViewFrame* OpenOnSong()
    {
        OpenSong();
        return IsSkipped() || HasFatalFailure() ? nullptr : Open();
    }
    static std::vector<CPanelViewFrame*> PanelFrames()
    {
        std::vector<CPanelViewFrame*> out;
        for (CAppView* v : CAppView::GetAllViews())
            if (auto* f = dynamic_cast<CPanelViewFrame*>(v))
                out.push_back(f);
        return out;
    }
    static std::vector<uint8_t> Body(CPanel* panel)
    {
        CMemFile file;
        EXPECT_TRUE(panel->WriteBody(file));
        return file.Data();
    }
    static void ClickButton(CChkBit* button)
    {
        const QPoint c = button->rect().center();
        SendMouse(button, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
        SendMouse(button, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    std::vector<int> selected;
};

TEST_F(PanelViewTest, ThreeSelectedTracksGiveThreeStripsAndTheStrip)
{
    CPanelViewFrame* frame = OpenOnSong();
    if (IsSkipped())
        return;
    ASSERT_NE(frame, nullptr);
    CPanelView* view = frame->GetPanelView();
    CPanel* panel = view->GetPanel();
    ASSERT_EQ(panel->GetRootCluster()->GetChildCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->GetRootCluster()->GetChild(i)->GetTrackIndex(), selected[size_t(i)]);
    EXPECT_EQ(panel->GetTrackCount(), 3);
    // The song's three buttons show the new panel's modes; design's are hidden in use mode.
    EXPECT_EQ(view->GetButton(CPanelView::kCtlRecord)->GetCheck(), 1);
    EXPECT_EQ(view->GetButton(CPanelView::kCtlUpdate)->GetCheck(), 1);
    EXPECT_EQ(view->GetButtonTip(CPanelView::kCtlSnapshot), "Snapshot");
    EXPECT_EQ(view->GetButtonTip(CPanelView::kCtlRecord), "Record widget movements as events in tracks");
    EXPECT_EQ(view->GetButtonTip(CPanelView::kCtlUpdate),
              "Update widget values to follow events in tracks and MIDI input");
    EXPECT_FALSE(view->GetButton(CPanelView::kCtlSnap)->isVisible());
    EXPECT_EQ(view->GetStripHeight(), 3 * GetPanelLineHeight() / 2 + 4);
    EXPECT_EQ(view->GetPanelWnd()->geometry().top(), view->GetStripHeight());
    // The song's title with its modified mark, as in every window of the song.
    EXPECT_EQ(frame->windowTitle().toStdString(),
              doc->GetFileNameOrUntitled() + (doc->IsModified() ? "*" : "") + " - Panel");
    // The record button writes its setting and the panel's mode.
    ClickButton(view->GetButton(CPanelView::kCtlRecord));
    int record = -1, update = -1;
    panel->GetModes(&record, &update);
    EXPECT_EQ(record, 0);
    EXPECT_EQ(CRegKey(CPanelView::kSettingsKey).GetDword("RecordMode", 7), 0u);
    // Each strip shows its title whole in the panel font ("Melody 1" is wider than the narrow
    // strip), its widgets in the middle, and the next strip starts at its right edge.
    const QFontMetrics font(PanelFont(kPanelFontValue));
    int32_t x = 3;
    for (int i = 0; i < 3; ++i) {
        CWidget* strip = panel->GetRootCluster()->GetChild(i);
        const SPanelRect r = strip->GetCtl()->GetRect();
        const char* title = strip->GetCtl()->GetText();
        SCOPED_TRACE(title);
        EXPECT_EQ(r.left, x);
        EXPECT_GE(r.Width(), font.horizontalAdvance(QString::fromUtf8(title)) + 8);
        EXPECT_GE(r.Width(), 6 * GetPanelAvgCharWidth() + 7);
        const SPanelRect volume = static_cast<CWCluster*>(strip)->GetChild(4)->GetCtl()->GetRect();
        EXPECT_EQ(volume.left - r.left, (r.Width() - volume.Width()) / 2);
        x = r.right;
    }
    frame->showMaximized();
    QApplication::processEvents();
    GrabTo(frame, "panels", "view-use.png");
}

TEST_F(PanelViewTest, AStripWidensToItsTitleUpToThreeTimesItsWidth)
{
    // A measure of 5 pixels a character: the narrow strip (6 * 7 + 7 = 49) holds titles up to
    // 41 pixels, and the widest is 147.
    struct CFiveWide : IPanelMetrics {
        int GetTextWidth(int font, const char* text) override { return font == kPanelFontValue ? 5 * int(strlen(text)) : 0; }
    } metrics;
    struct SInstalled {
        IPanelMetrics* before = IPanelMetrics::GetInstalled();
        ~SInstalled() { IPanelMetrics::Install(before); }
    } restore;
    IPanelMetrics::Install(&metrics);
    OpenSong();
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        std::string name;
        int32_t width;
    };
    // An empty name shows "Track n".
    const std::vector<Case> cases = {{"", 49},  {"Piano", 49}, {"Piano  L", 49}, {"Piano  LR", 53},
                                     {std::string(27, 'x'), 143}, {std::string(28, 'x'), 147}, {std::string(60, 'x'), 147}};
    CSeq* song = doc->GetSong();
    const auto& tracks = song->GetTracks();
    ASSERT_GE(tracks.GetCount(), int(cases.size()));
    std::vector<int> numbers;
    for (size_t i = 0; i < cases.size(); ++i) {
        numbers.push_back(tracks.GetKeyAt(int(i)));
        song->GetTrack(numbers.back())->SetName(cases[i].name.c_str());
    }
    CPanel panel(nullptr, song);
    ASSERT_TRUE(panel.BuildDefaultPanel(numbers));
    ASSERT_EQ(GetPanelAvgCharWidth(), 7) << "the widths below count on the measures' character width";
    int32_t x = 3;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto* strip = static_cast<CWCluster*>(panel.GetRootCluster()->GetChild(int(i)));
        const SPanelRect r = strip->GetCtl()->GetRect();
        EXPECT_EQ(r.left, x);
        EXPECT_EQ(r.Width(), cases[i].width);
        for (int c = 0; c < strip->GetChildCount(); ++c)
            EXPECT_EQ(strip->GetChild(c)->GetCtl()->GetRect().left, x + (cases[i].width - 42) / 2);
        x = r.right;
    }
}

TEST_F(PanelViewTest, HintsMoveTheRootsTrackAndAMinimisedViewCatchesUpLater)
{
    CPanelViewFrame* frame = OpenOnSong();
    if (IsSkipped())
        return;
    ASSERT_NE(frame, nullptr);
    CPanel* panel = frame->GetPanel();
    CWCluster* root = panel->GetRootCluster();
    struct SCase {
        int number, inserted, expected;
    };
    const SCase cases[] = {{5, 2, 7}, {253, 2, 255}, {254, 1, 255}, {3, -5, 1}, {10, -2, 8}};
    for (const SCase& c : cases) {
        root->SetTrackNumber(c.number);
        doc->NotifyViews(nullptr, hintTracksShifted, intptr_t(uint32_t(uint16_t(int16_t(c.inserted))) << 16));
        EXPECT_EQ(root->GetTrackNumber(), c.expected) << c.number << " + " << c.inserted;
    }
    // Now: followed unless minimised; the restore itself catches up, and the next change is
    // followed again.
    doc->GetSong()->SetNow(480);
    doc->NotifyViews(nullptr, hintNow, 480);
    EXPECT_EQ(panel->GetLastUpdateTime(), 480);
    frame->showMinimized();
    QApplication::processEvents();
    doc->GetSong()->SetNow(960);
    doc->NotifyViews(nullptr, hintNow, 960);
    EXPECT_EQ(panel->GetLastUpdateTime(), 480);
    frame->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(panel->GetLastUpdateTime(), 960) << "the restored window catches up with Now at once";
    doc->GetSong()->SetNow(1440);
    doc->NotifyViews(nullptr, hintNow, 1440);
    EXPECT_EQ(panel->GetLastUpdateTime(), 1440);
}

TEST_F(PanelViewTest, DesignModeOnTheStripInsertsAndEditActsOnThePanel)
{
    CPanelViewFrame* frame = OpenOnSong();
    if (IsSkipped())
        return;
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    QApplication::processEvents();
    CPanelView* view = frame->GetPanelView();
    CPanel* panel = view->GetPanel();
    CPanelWnd* window = view->GetPanelWnd();
    const int songSteps = doc->GetUndoHistory().GetCount();
    ClickButton(view->GetButton(CPanelView::kCtlDesign));
    ASSERT_TRUE(panel->IsDesignMode());
    CChkBit* knobButton = view->GetButton(CWidgetCtlFactory::Lookup(kWidgetKnob)->GetCommandId());
    ASSERT_NE(knobButton, nullptr);
    EXPECT_TRUE(knobButton->isVisible());
    EXPECT_EQ(view->GetButtonTip(knobButton->GetDlgCtrlID()).toStdString(),
              CWidgetCtlFactory::Lookup(kWidgetKnob)->GetPrompt());
    ClickButton(knobButton);
    EXPECT_EQ(window->GetPendingType(), kWidgetKnob);
    // Inserted where the panel is clicked, past the strips.
    SPanelRect r{};
    ASSERT_TRUE(panel->GetPanelRect(&r));
    // A point on a strip's own background, from the bottom up.
    QPoint at(-1, -1);
    for (int y = r.bottom - 2; at.x() < 0 && y > r.top; y -= 3)
        for (int x = r.left + 5; at.x() < 0 && x < r.right; x += 3) {
            CWidget* hit = nullptr;
            if (panel->WidgetFromPoint(x, y, &hit) && hit && hit->GetParent() && hit->GetCtl()->GetType() == kWidgetCluster)
                at = QPoint(x, y);
        }
    ASSERT_GE(at.x(), 0);
    SendMouse(window->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(window->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    CWidget* made = panel->GetFirstSelected();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetCtl()->GetType(), kWidgetKnob);
    const uint32_t id = made->GetId();
    EXPECT_EQ(knobButton->GetCheck(), 0) << "the insert button comes up with the insertion";
    EXPECT_EQ(window->GetUndoHistory().GetCount(), 1);
    EXPECT_NE(frame->windowTitle().toStdString().find("(Untitled)*"), std::string::npos)
        << frame->windowTitle().toStdString();
    GrabTo(frame, "panels", "view-design-selection.png");
    // Edit's Undo reaches the panel's history in design mode, with its own menu text.
    CCmdUI ui(ID_EDIT_UNDO);
    view->setFocus();
    window->setFocus();
    ASSERT_TRUE(app->RouteCommand(ID_EDIT_UNDO, &ui));
    EXPECT_EQ(ui.GetText(), "&Undo Insert new Widget\tCtrl+Z");
    ASSERT_TRUE(app->RouteCommand(ID_EDIT_UNDO, nullptr));
    EXPECT_EQ(panel->FindWidgetById(id), nullptr);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), songSteps) << "the song's history is not touched";
    // The context menu, shown over the panel.
    window->DesignCommand(CPanelWnd::kCmdRedo);
    std::unique_ptr<QMenu> menu = window->MakeContextMenu();
    menu->setAttribute(Qt::WA_DontShowOnScreen);
    menu->popup(window->viewport()->mapToGlobal(at));
    QApplication::processEvents();
    GrabTo(menu.get(), "panels", "view-context-menu.png");
    menu->hide();
    // Back in use mode the insert buttons go and the selection with them.
    ClickButton(view->GetButton(CPanelView::kCtlDesign));
    EXPECT_FALSE(panel->IsDesignMode());
    EXPECT_FALSE(knobButton->isVisible());
    EXPECT_EQ(panel->GetSelectedCount(), 0);
}

TEST_F(PanelViewTest, TheTitleMarksAChangeUntilThePanelIsWritten)
{
    CPanelViewFrame* frame = OpenOnSong();
    if (IsSkipped())
        return;
    ASSERT_NE(frame, nullptr);
    CPanel* panel = frame->GetPanel();
    panel->SetName("Mixer");
    panel->SetModified();
    // The song's own mark follows its title, as in its other windows; the panel's ends the title.
    ASSERT_TRUE(doc->IsModified()) << "a change of a panel changes the song";
    EXPECT_EQ(frame->windowTitle().toStdString(), doc->GetFileNameOrUntitled() + "* - Mixer*");
    CMemFile state;
    ASSERT_TRUE(frame->SaveState(state));
    EXPECT_EQ(frame->windowTitle().toStdString(), doc->GetFileNameOrUntitled() + "* - Mixer");
    doc->SetModifiedFlag(false);
    EXPECT_EQ(frame->windowTitle().toStdString(), doc->GetFileNameOrUntitled() + " - Mixer");
}

TEST_F(PanelViewTest, TheSongsLayoutBringsThePanelBackByteForByte)
{
    CPanelViewFrame* frame = OpenOnSong();
    if (IsSkipped())
        return;
    ASSERT_NE(frame, nullptr);
    CPanel* panel = frame->GetPanel();
    panel->GetRootCluster()->GetChild(1)->GetCtl()->SetForeColor(PanelRgb(10, 20, 30));
    panel->SetModes(0, 1);
    ASSERT_TRUE(StoreViewsInSong(doc));
    // As stored: with the frame's placement.
    const std::vector<uint8_t> before = Body(panel);
    CloseDocumentViews(doc);
    QApplication::processEvents();
    ASSERT_TRUE(PanelFrames().empty());
    doc->GetSelection()->SelectNone();
    ASSERT_TRUE(RestoreLayoutFromSong(doc));
    QApplication::processEvents();
    const std::vector<CPanelViewFrame*> frames = PanelFrames();
    ASSERT_EQ(frames.size(), 1u);
    CPanel* again = frames[0]->GetPanel();
    EXPECT_EQ(again->GetRootCluster()->GetChildCount(), 3);
    EXPECT_EQ(frames[0]->GetPanelView()->GetButton(CPanelView::kCtlRecord)->GetCheck(), 0) << "the stored modes";
    EXPECT_EQ(Body(again), before);
#ifdef HD_PANELDUMP
    // The project saved with its layout: paneldump finds the panel in it.
    const std::string project = home.Path() + "/WithPanel.sqp";
    ASSERT_TRUE(StoreViewsInSong(doc));
    ASSERT_TRUE(OnSaveDocument(*doc, project));
    const std::string json = Run(hd::test::BuildPath(HD_PANELDUMP) + " " + project);
    EXPECT_NE(json.find("\"panels\": [\n{\"hasPassword\": false, \"tracks\": [" + std::to_string(selected[0]) + ", " +
                        std::to_string(selected[1]) + ", " + std::to_string(selected[2]) + "]"),
              std::string::npos)
        << json.substr(0, 300);
#endif
}

TEST_F(PanelViewTest, APanelFileKeepsTheCurrentTrackAndTheViewsTracks)
{
    CPanelViewFrame* frame = OpenOnSong();
    if (IsSkipped())
        return;
    ASSERT_NE(frame, nullptr);
    // A file the tests' script made (tests/data/panels/make_panels.py) byte by byte: tracks 0 and
    // 2, nine widgets in its root, current track 3 in its header.
    const std::string path = home.Path() + "/Strings" + kLayoutPanelExtension;
    std::filesystem::copy_file(hd::test::DataPath("panels/every_type.TunemillPanelcraft"), path);
    CloseDocumentViews(doc);
    QApplication::processEvents();
    // Another current track and other tracks selected: the file changes neither.
    const int current = selected[1];
    doc->SetCurrentTrack(current);
    doc->GetSelection()->SelectNone();
    doc->GetSelection()->SelectTrack(selected[0], true);
    // File > Open of the panel file.
    ASSERT_TRUE(app->OpenAnyFile(path));
    QApplication::processEvents();
    EXPECT_EQ(doc->GetCurrentTrack(), current);
    const std::vector<CPanelViewFrame*> frames = PanelFrames();
    ASSERT_EQ(frames.size(), 1u);
    CPanel* panel = frames[0]->GetPanel();
    // The view's own tracks (the selected one and the current one) are kept, not the file's.
    ASSERT_EQ(panel->GetTrackCount(), 2);
    EXPECT_EQ(panel->GetTrackNumberAt(0), selected[0]);
    EXPECT_EQ(panel->GetTrackNumberAt(1), selected[1]);
    EXPECT_EQ(panel->GetRootCluster()->GetChildCount(), 9) << "the file's widgets";
    EXPECT_STREQ(panel->GetName(), "Strings");
    EXPECT_EQ(frames[0]->windowTitle().toStdString(),
              doc->GetFileNameOrUntitled() + (doc->IsModified() ? "*" : "") + " - Strings");
}

TEST_F(PanelViewTest, AViewThatCannotObserveInputIsNotMadeAndTheUserIsTold)
{
    OpenSong();
    if (IsSkipped())
        return;
    // The observer cannot start: it is listening already.
    const std::shared_ptr<IMidiInput> input = doc->Transport().GetMidiInput();
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->AddObserver(&CPanelEventObserver::Get()));
    const size_t shown = messages.size();
    EXPECT_EQ(Open(), nullptr);
    input->RemoveObserver(&CPanelEventObserver::Get());
    QApplication::processEvents();
    EXPECT_TRUE(PanelFrames().empty());
    ASSERT_EQ(messages.size(), shown + 1);
    EXPECT_EQ(messages.back(), "The panel view could not be opened.");
    // Observing works again.
    EXPECT_NE(Open(), nullptr);
}

} // namespace

TEST_F(PanelViewTest, AButtonsKspProgramChangesTheSongThroughItsValueVariable)
{
    CPanelViewFrame* frame = OpenOnSong();
    if (IsSkipped())
        return;
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    QApplication::processEvents();
    CPanelView* view = frame->GetPanelView();
    CPanel* panel = view->GetPanel();
    // The first strip's Mute button runs a program instead: its value, halved, becomes the
    // track's volume, and the variable gets 5 back.
    auto* strip = static_cast<CWCluster*>(panel->GetRootCluster()->GetChild(0));
    CWidget* button = nullptr;
    for (int i = 0; strip && i < strip->GetChildCount() && !button; ++i)
        if (strip->GetChild(i)->GetCtl()->GetType() == kWidgetButton)
            button = strip->GetChild(i);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetValueVariable(), nullptr);
    const std::string variable = button->GetValueVariable()->GetName();
    const int track = selected[0];
    const std::string program = "(do (TrackVolume (/ " + variable + " 2) " + std::to_string(track) + ") (= " + variable +
                                " 5))";
    ASSERT_EQ(button->GetFirstAction().Set(kActKsp, nullptr, program.c_str(), nullptr, 0, 0), 0);
    CTrack* t = doc->GetSong()->GetTrack(track);
    const int before = t->GetVolume();
    const bool muted = t->IsMuted();
    const int steps = doc->GetUndoHistory().GetCount();
    messages.clear();

    const SPanelRect r = button->GetCtl()->GetRect();
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    CPanelWnd* window = view->GetPanelWnd();
    SendMouse(window->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    const int32_t pressed = button->GetCtl()->GetMax();
    SendMouse(window->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(t->GetVolume(), pressed / 2) << "was " << before;
    EXPECT_EQ(t->IsMuted(), muted) << "the Mute action is gone";
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1) << "the program's Volume command is one undo step";
    EXPECT_EQ(panel->FindVariable(variable.c_str())->GetValue(), 5);
    GrabTo(frame, "panels", "view-ksp-button.png");
}
