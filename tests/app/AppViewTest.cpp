// The view base and its factories in the running application, offscreen: opening views by
// command, the state a new view takes over from the last one of its kind, closing a song's
// views, and where a stored placement puts a frame.
#include "TestViews.h"
#include "support/TestPaths.h"

#include "resources/CommandIds.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "views/base/FramePlacement.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/Guid.h"
#include "document/TunemillDoc.h"
#include "app/AppLayoutHost.h"
#include "app/AppViewCommands.h"
#include "app/WindowLayoutsDlg.h"
#include "document/WindowLayoutOptions.h"
#include "app/CanDoCmdUI.h"
#include "document/WindowLayout.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/UiApp.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <fstream>
#include <QDir>
#include <QStyle>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Starts the whole application for each test and drives it through commands, dialogs, frames and
// files, with test factories supplying the views. The usual path runs from OpenView or RunCommand
// through the factory registered under that key to a CTestView in an MDI frame. Tests put a
// recognisable text in a view's own member and follow it through the registry, a layout file or a
// song file into a view made later. Hooks that stand in for boxes and prompts are static, so a
// test that sets one clears it again. A factory must be registered before its kind can be opened,
// and one that lives in a test body has its views destroyed and is unregistered before it goes out
// of scope.
const GUID kTestGuid = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
const GUID kFreshGuid = {0x5A5A0001, 0x0001, 0x0001, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}};
const GUID kSingleGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Member order matters here: home and the two factories are declared before app, so they are
// constructed earlier and destroyed later, and outlive the application that uses them. Only roll
// is registered for every test. A test that wants fresh registers it itself, which leaves its
// command without a kind everywhere else.
class AppViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared at both ends, so that view states and options one test stored cannot reach the
        // next.
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        // Records each box's text in boxes and answers without waiting. The low four bits of type
        // carry the button set: an OK/Cancel box gets answer, which a test may change, and any
        // other box gets No. That No is what lets a modified song close without being saved.
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned type) {
            boxes.push_back(text.toStdString());
            return (type & 0xF) == MB_OKCANCEL ? answer : IDNO;
        });
        ASSERT_TRUE(CAppViewFactory::Register(roll.key, &roll));
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        app.GetMainFrame()->resize(1000, 700);
        QApplication::processEvents();
        doc = app.GetActiveTunemillDoc();
        ASSERT_NE(doc, nullptr);
        // The song's own window starts maximised, which would maximise every view.
        app.GetFrameOf(doc)->showNormal();
        boxes.clear(); // what the start said (no audio device here)
    }
    void TearDown() override
    {
        // The application ends first, while the factories are still registered and the message box
        // hook still answers. The hook captures this, so it has to be gone before the fixture is.
        app.ExitInstance();
        CAppViewFactory::Unregister(roll.key);
        // Tests that never registered fresh arrive here with its key unclaimed, so the lookup
        // decides whether there is anything to remove.
        if (CAppViewFactory::Find(fresh.key) == &fresh)
            CAppViewFactory::Unregister(fresh.key);
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    QMdiArea* Area() { return app.GetMainFrame()->GetMdiArea(); }
    // Picks views by the address of their factory, not by key, across all songs. The result is a
    // snapshot: views opened or closed later do not change it, so tests call this again after each
    // step.
    std::vector<CAppView*> ViewsOf(CAppViewFactory* factory)
    {
        std::vector<CAppView*> views;
        for (CAppView* v : CAppView::GetAllViews())
            if (v->GetFactory() == factory)
                views.push_back(v);
        return views;
    }

    TestHome home;
    std::vector<std::string> boxes;
    int answer = IDOK;
    CTestViewFactory roll{ID_VIEW_PIANO_ROLL, kTestGuid};
    // A kind of the tests' own, never opened before them, so no stored state places it.
    CTestViewFactory fresh{ID_VIEW_EVENT_LIST, kFreshGuid};
    CTunemillApp app;
    CTunemillDoc* doc = nullptr;
};

} // namespace

TEST_F(AppViewFixture, OpenViewMakesAViewOfTheRegisteredKindAndNothingForAnUnknownCommand)
{
    // This is the key of the fresh factory, which this test leaves unregistered, so the command
    // has no kind behind it and no view may appear.
    EXPECT_FALSE(OpenView(doc, ID_VIEW_EVENT_LIST));
    EXPECT_TRUE(ViewsOf(&roll).empty());

    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    ASSERT_EQ(ViewsOf(&roll).size(), 1u);
    CAppView* view = ViewsOf(&roll)[0];
    QMdiSubWindow* frame = view->GetChildFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea(), Area());
    // The lookup has to lead to the same view object from either end, the MDI frame or the widget
    // inside it.
    EXPECT_EQ(FindAppView(frame), view);
    EXPECT_EQ(FindAppView(view->GetView()), view);
    EXPECT_EQ(GetActiveAppView(), view);
    EXPECT_EQ(view->GetViewDocument(), doc);
    EXPECT_EQ(frame->windowTitle().toStdString(), doc->GetFileNameOrUntitled() + " - Test 32803");
    // Hints reach the view's widget through the document.
    EXPECT_NO_FATAL_FAILURE(doc->NotifyViews(nullptr, 4, 0));
}

TEST_F(AppViewFixture, CloseDocumentViewsClosesOnlyTheSongsClosableViews)
{
    // Registered under the track view's key so that FindTrackAppView can find its view, and marked
    // as not closing with the document. It stands beside two ordinary views, so the close has to
    // tell the kinds apart and not merely empty the song.
    CTestViewFactory stays(CAppViewFactory::kTrackViewKey, kSingleGuid);
    stays.closesWithDocument = false;
    ASSERT_TRUE(CAppViewFactory::Register(stays.key, &stays));
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    ASSERT_TRUE(OpenView(doc, stays.key));
    ASSERT_EQ(ViewsOf(&roll).size(), 2u);

    CloseDocumentViews(nullptr); // views without a song: none
    EXPECT_EQ(ViewsOf(&roll).size(), 2u);
    CloseDocumentViews(doc);
    EXPECT_TRUE(ViewsOf(&roll).empty());
    ASSERT_EQ(ViewsOf(&stays).size(), 1u);
    EXPECT_EQ(FindTrackAppView(doc), ViewsOf(&stays)[0]);
    // The song's own window is still there.
    EXPECT_NE(app.GetFrameOf(doc), nullptr);
    // CloseDocumentViews leaves this view alone, so it is destroyed by hand while its factory, a
    // local of this test, still exists.
    ViewsOf(&stays)[0]->DestroyFrame();
    CAppViewFactory::Unregister(stays.key);
}

namespace {

// Builds a placement from edges, with right and bottom exclusive: 40, 30, 340, 230 is a frame of
// 300 by 200. In these tests show is 1 for normal, 2 for minimised and 3 for maximised. minX and
// minY are the position of the minimised frame.
SWindowPlacement Placement(int left, int top, int right, int bottom, uint32_t show = 1, int minX = 0, int minY = 0)
{
    SWindowPlacement wp;
    wp.showCmd = show;
    wp.left = left;
    wp.top = top;
    wp.right = right;
    wp.bottom = bottom;
    wp.minX = minX;
    wp.minY = minY;
    return wp;
}

// Reads the placement instead of the frame's geometry, so a maximised frame still yields the
// rectangle it will restore to. The check is an EXPECT because an ASSERT returns without a value
// and cannot stand in a function that returns one.
QRect NormalRect(CAppView* view)
{
    SWindowPlacement wp;
    EXPECT_TRUE(view->GetPlacement(wp));
    return QRect(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top);
}

} // namespace

TEST_F(AppViewFixture, RestorePlacementKeepsTheCaptionReachableAndStepsOffAnotherViewOfTheKind)
{
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    CAppView* first = ViewsOf(&roll)[0];
    QMdiSubWindow* frame = first->GetChildFrame();
    const QRect client = Area()->viewport()->rect();
    // The cases below need room: the largest fixed right edge is 360, and a later frame is laid
    // 300 pixels in from the right edge of the client.
    ASSERT_GT(client.width(), 600);
    ASSERT_GT(client.height(), 400);
    // The width of the frame's border in the current style. A frame sent to the origin sits at
    // minus this amount on both axes, so the border falls outside and the caption starts at the
    // client's corner.
    const int border = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);

    struct SCase {
        const char* what;
        SWindowPlacement given;
        QRect expected;
    };
    // The size survives in each case, only the position may change. In the second one the frame
    // runs from x = -250 to 50, so 50 pixels of its caption remain in view and it is left where it
    // is. In the last two no part of the caption is inside, so the frame moves.
    const SCase cases[] = {
        {"inside stays", Placement(40, 30, 340, 230), QRect(40, 30, 300, 200)},
        {"caption partly inside stays", Placement(-250, 10, 50, 210), QRect(-250, 10, 300, 200)},
        {"far right and below: caption to the origin", Placement(5000, 4000, 5300, 4200),
         QRect(-border, -border, 300, 200)},
        {"above the client: caption to the origin", Placement(100, -900, 400, -700), QRect(-border, -border, 300, 200)},
    };
    for (const SCase& c : cases) {
        first->RestorePlacement(c.given);
        EXPECT_EQ(NormalRect(first), c.expected) << c.what;
        EXPECT_FALSE(frame->isMaximized()) << c.what;
    }

    // A minimised position outside the client goes to its bottom-left corner.
    first->RestorePlacement(Placement(40, 30, 340, 230, 1, -500, 99999));
    SWindowPlacement wp;
    ASSERT_TRUE(first->GetPlacement(wp));
    EXPECT_EQ(wp.minX, 0);
    // The exact height depends on how tall a minimised frame is in the current style, so the test
    // only asks for a place in the lower half that is still inside the client.
    EXPECT_GT(wp.minY, client.height() / 2);
    EXPECT_LT(wp.minY, client.height());

    // A second view of the kind placed where the first one is steps down and right.
    first->RestorePlacement(Placement(40, 30, 340, 230));
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    CAppView* second = GetActiveAppView();
    ASSERT_NE(second, first);
    second->RestorePlacement(Placement(40, 30, 340, 230));
    const QRect stepped = NormalRect(second);
    EXPECT_GT(stepped.left(), 40);
    // The step is the same on both axes. Comparing the two offsets leaves its length open, so a
    // style with a taller caption does not break the test.
    EXPECT_EQ(stepped.left() - 40, stepped.top() - 30);
    EXPECT_EQ(stepped.size(), QSize(300, 200));
    // ... and when the step takes it out of the client, it goes to the origin instead.
    first->RestorePlacement(Placement(client.width() - 300, 0, client.width(), 200));
    second->RestorePlacement(Placement(client.width() - 300, 0, client.width(), 200));
    // The first view already touches the client's right edge, so any step to the right pushes the
    // second one past it.
    EXPECT_EQ(NormalRect(second).topLeft(), QPoint(0, 0));

    // A maximised placement shows the frame maximised and keeps its normal rectangle.
    second->RestorePlacement(Placement(60, 50, 360, 250, 3));
    EXPECT_TRUE(second->GetChildFrame()->isMaximized());
    ASSERT_TRUE(second->GetPlacement(wp));
    EXPECT_EQ(wp.showCmd, 3u);
    EXPECT_EQ(QRect(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top), QRect(60, 50, 300, 200));
}

TEST_F(AppViewFixture, ANewViewThatSizesItselfOpensInsideTheAreaShrunkToItWhereLarger)
{
    // A kind with no earlier view has no remembered placement, so the size given by the view
    // itself decides how the frame opens.
    ASSERT_TRUE(CAppViewFactory::Register(fresh.key, &fresh));
    app.GetMainFrame()->show();
    QApplication::processEvents();
    // Measured after the main window is shown and its events have run, because the layout settles
    // the size of the MDI area only then.
    const QRect client = Area()->viewport()->rect();
    struct SCase {
        const char* what;
        QSize size;
        bool shrunk;
    };
    // The song's window takes the area's top left, so the area puts a small new frame beside it,
    // where the size its view then gives it runs past the area's edge.
    const SCase cases[] = {
        {"small: where the area put it", QSize(300, 200), false},
        {"larger than the room beside the song's window", client.size() - QSize(60, 40), false},
        {"larger than the area", client.size() + QSize(200, 100), true},
    };
    for (const SCase& c : cases) {
        // Set on the factory before opening, since the view is created inside OpenView and the
        // size has to be there by then.
        fresh.frameSize = c.size;
        ASSERT_TRUE(OpenView(doc, fresh.key)) << c.what;
        CAppView* view = GetActiveAppView();
        ASSERT_EQ(view->GetFactory(), &fresh) << c.what;
        QMdiSubWindow* frame = view->GetChildFrame();
        EXPECT_TRUE(client.contains(frame->geometry())) << c.what;
        // The second size is 60 by 40 smaller than the area: it fits the area but not the space
        // beside the song's window, so the frame must be moved and keep its size. The third is 200
        // by 100 larger, so it must come out exactly as large as the area.
        EXPECT_EQ(frame->size(), c.shrunk ? client.size() : c.size) << c.what;
        // Closed before the next round, so that each case opens beside the song's window alone and
        // not beside the frame of the case before.
        view->DestroyFrame();
        QApplication::processEvents();
    }
}

TEST_F(AppViewFixture, ANewViewTakesOverTheStateTheLastOneOfItsKindLeftUnderViewData)
{
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    auto* first = dynamic_cast<CTestView*>(ViewsOf(&roll)[0]);
    // Set before the second view opens, while the first is still open: the new view has to receive
    // this text although nothing was closed in between.
    first->own = "zoom 7";
    first->RestorePlacement(Placement(20, 20, 320, 220));
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    auto* second = dynamic_cast<CTestView*>(GetActiveAppView());
    ASSERT_NE(second, first);
    EXPECT_EQ(second->own, "zoom 7");
    // Cascaded off the first, whose place it would otherwise take.
    EXPECT_NE(NormalRect(second).topLeft(), QPoint(20, 20));

    CRegKey key("View Data");
    ASSERT_TRUE(key.IsOpen());
    std::vector<std::string> names;
    std::string name;
    // Walks the values by index until the call returns something other than 0, which marks the end
    // of the list.
    for (uint32_t i = 0; RegEnumValue(key, i, &name) == 0; ++i)
        names.push_back(name);
    // The two views of the kind share a single value, named by the kind's GUID in braces. That
    // makes 32 hex digits, 4 hyphens and 2 braces, 38 characters.
    ASSERT_EQ(names, std::vector<std::string>{"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"});
    EXPECT_EQ(names[0].size(), 38u);
    // The placement takes 44 bytes, 4 more follow, and the view's own text comes last: 6
    // characters for "zoom 7", 54 bytes in all.
    EXPECT_EQ(key.GetBinarySize(names[0].c_str()), 44u + 4u + 6u);

    // A stored state of a size the view refuses leaves the new view as it was made.
    const uint8_t junk[10] = {};
    // Ten bytes cannot hold even the 48 that come before a view's own text. The view opened next
    // must show "state", the text a CTestView holds until something else is put there.
    key.SetBinary(names[0].c_str(), junk, sizeof junk);
    CloseDocumentViews(doc);
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    EXPECT_EQ(dynamic_cast<CTestView*>(GetActiveAppView())->own, "state");
}

TEST_F(AppViewFixture, OpenViewWhileTheActiveFrameIsMaximisedShowsTheNewViewMaximised)
{
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    // Checked first, so that the maximised frame at the end can only be due to the active one
    // having been maximised.
    EXPECT_FALSE(GetActiveAppView()->GetChildFrame()->isMaximized());
    GetActiveAppView()->ShowFrameState(3);
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    EXPECT_TRUE(GetActiveAppView()->GetChildFrame()->isMaximized());
}

TEST_F(AppViewFixture, AFrameOpenedMaximisedRestoresToItsOpeningRectangleWhichItsLayoutKeeps)
{
    ASSERT_TRUE(CAppViewFactory::Register(fresh.key, &fresh));
    // Shown, as the program's window is: a frame shown normal counts from the next turn of events.
    app.GetMainFrame()->show();
    QApplication::processEvents();
    const QRect client = Area()->viewport()->rect();
    // At least half the client's width and height, and wholly inside it. In a client of 900 by 600
    // that means 450 by 300 or more, which a frame no larger than its caption fails.
    const auto usable = [&](const QRect& r) {
        return r.width() >= client.width() / 2 && r.height() >= client.height() / 2 && client.contains(r);
    };
    // Puts a rectangle into failure messages as "30,20 300x200".
    const auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    const QRect placed(30, 20, 300, 200);

    // One placed, then maximised; one opened while it is, whose view has no size of its own: the
    // toolkit shows it at the size of its caption until it is maximised.
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    auto* placedView = dynamic_cast<CTestView*>(GetActiveAppView());
    placedView->own = "placed";
    placedView->RestorePlacement(Placement(30, 20, 330, 220));
    QApplication::processEvents();
    placedView->ShowFrameState(3);
    ASSERT_TRUE(OpenView(doc, fresh.key));
    auto* openedView = dynamic_cast<CTestView*>(GetActiveAppView());
    openedView->own = "opened";
    QMdiSubWindow* opened = openedView->GetChildFrame();
    ASSERT_TRUE(opened->isMaximized());
    QApplication::processEvents();

    SWindowPlacement wp;
    ASSERT_TRUE(openedView->GetPlacement(wp));
    EXPECT_EQ(wp.showCmd, 3u);
    // Kept as the reference for what follows: the frame must come back to this rectangle when
    // restored now, and again after the trip through the layout file.
    const QRect recorded = NormalRect(openedView);
    EXPECT_TRUE(usable(recorded)) << text(recorded);
    // Opening another view maximised must not overwrite the normal rectangle of the one that was
    // maximised before it.
    EXPECT_EQ(NormalRect(placedView), placed);
    // Restored in the session it opened in: the rectangle its record promised.
    openedView->ShowFrameState(1);
    EXPECT_EQ(opened->geometry(), recorded) << text(opened->geometry());
    QApplication::processEvents();
    EXPECT_EQ(NormalRect(openedView), recorded);
    // Maximised again before saving, so that the layout has to carry the normal rectangle of a
    // frame that is not showing it.
    openedView->ShowFrameState(3);

    // Stored maximised, closed, put back from the layout and restored: each at its rectangle.
    const std::string path = GetLayoutFolder() + "/Maximised" + kLayoutExtension;
    ASSERT_TRUE(SaveLayoutFile(doc, path));
    CloseDocumentViews(doc);
    ASSERT_TRUE(ApplyLayoutByName(doc, "Maximised"));
    QApplication::processEvents();
    // The views put back are new objects, so the earlier pointers are of no use and each view is
    // recognised by its text. Equal texts would fall together under one key, which is why the size
    // check after this also proves that both came back.
    std::map<std::string, CTestView*> back;
    for (CAppView* v : CAppView::GetAllViews())
        if (auto* t = dynamic_cast<CTestView*>(v))
            back[t->own] = t;
    ASSERT_EQ(back.size(), 2u);
    ASSERT_EQ(GetActiveAppView(), back["opened"]);
    ASSERT_TRUE(back["opened"]->GetChildFrame()->isMaximized());
    for (const auto& [own, view] : back) {
        view->ShowFrameState(1);
        EXPECT_FALSE(view->GetChildFrame()->isMaximized()) << own;
        EXPECT_EQ(view->GetChildFrame()->geometry(), own == "placed" ? placed : recorded)
            << own << " " << text(view->GetChildFrame()->geometry());
    }

    // A song opened while the program runs opens maximised over a usable rectangle too.
    CTunemillDoc* second = app.OpenDocumentFile(std::string());
    ASSERT_NE(second, nullptr);
    QMdiSubWindow* song = app.GetFrameOf(second);
    ASSERT_TRUE(song->isMaximized());
    // The song's window is taken by its frame here, so its placement is read from the frame
    // directly and not through a CAppView.
    const SWindowPlacement songRecord = GetFramePlacement(song);
    const QRect songRect(songRecord.left, songRecord.top, songRecord.right - songRecord.left,
                         songRecord.bottom - songRecord.top);
    EXPECT_TRUE(usable(songRect)) << text(songRect);
    song->showNormal();
    EXPECT_EQ(song->geometry(), songRect) << text(song->geometry());
}

TEST_F(AppViewFixture, ThreeViewsSavedAsALayoutComeBackAtTheirPlaces)
{
    const QRect places[] = {QRect(10, 10, 300, 180), QRect(330, 40, 280, 220), QRect(120, 260, 420, 150)};
    // Texts of different content tell the views apart once they are new objects, and the longer
    // third one makes the file's records differ in length.
    const char* states[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
        auto* view = dynamic_cast<CTestView*>(GetActiveAppView());
        view->own = states[i];
        const QRect& r = places[i];
        // QRect::right() is left + width - 1, while a placement's right edge is exclusive. For the
        // first rectangle right() is 309 and 310 is passed, which gives the width of 300 back. The
        // three top left corners differ, so no view is stepped off another.
        view->RestorePlacement(Placement(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    }
    const std::string path = GetLayoutFolder() + "/Three" + kLayoutExtension;
    ASSERT_TRUE(SaveLayoutFile(doc, path));

    // The file: signature, current track, the three views bottom to top, the end.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    // The signature takes 16 bytes, the current track's record 24 and the end record 20. Each view
    // adds a 20 byte header, 48 bytes and its text: 71, 71 and 73. Together that is 60 + 215 =
    // 275.
    size_t size = 16 + 24 + 20;
    for (const char* s : states)
        size += 20 + 48 + std::strlen(s);
    ASSERT_EQ(bytes.size(), size);
    // Skips the signature and the track's record, 16 + 24. The view records then start at 40, 111
    // and 182, and the end record at 255.
    size_t at = 40;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GuidFromBytes(&bytes[at]), kTestGuid);
        uint32_t length;
        // A record starts with a 16 byte GUID and then a 4 byte length that counts only what
        // follows the header. The fields are copied out because records start at odd offsets such
        // as 111, where reading through a cast pointer would be misaligned.
        std::memcpy(&length, &bytes[at + 16], 4);
        EXPECT_EQ(length, 48 + std::strlen(states[i]));
        SWindowPlacement wp;
        std::memcpy(&wp, &bytes[at + 20], 44);
        EXPECT_EQ(wp.length, 44u);
        EXPECT_EQ(wp.showCmd, 1u);
        EXPECT_EQ(QRect(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top), places[i]) << i;
        // The text is stored without a terminator, so its length is what remains of the record
        // after the first 48 bytes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[at + 20 + 48]), length - 48), states[i]);
        at += 20 + length;
    }
    EXPECT_EQ(GuidFromBytes(&bytes[at]), kLayoutEndChunk);

    CloseDocumentViews(doc);
    ASSERT_TRUE(ViewsOf(&roll).empty());
    ASSERT_TRUE(ApplyLayoutByName(doc, "Three"));
    QApplication::processEvents();
    // Stacking order lists the bottom window first, the order in which the file holds the views,
    // so index i means the same view on both sides.
    const QList<QMdiSubWindow*> stack = Area()->subWindowList(QMdiArea::StackingOrder);
    std::vector<CTestView*> back;
    // The song's own window is in this list too. It yields no CTestView, and dynamic_cast passes a
    // null pointer through, so it drops out here.
    for (QMdiSubWindow* frame : stack)
        if (auto* view = dynamic_cast<CTestView*>(FindAppView(frame)))
            back.push_back(view);
    ASSERT_EQ(back.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i]->own, states[i]);
        EXPECT_EQ(NormalRect(back[i]), places[i]) << i;
        // The recorded placement and the frame on screen are checked separately, since one could
        // be right while the other is not.
        EXPECT_EQ(back[i]->GetChildFrame()->geometry(), places[i]) << i;
    }
    // Written again, the layout is the same file.
    const std::string again = GetLayoutFolder() + "/Again" + kLayoutExtension;
    ASSERT_TRUE(SaveLayoutFile(doc, again));
    std::vector<uint8_t> bytesAgain;
    ASSERT_TRUE(ReadWholeFile(again, bytesAgain));
    // Comparing every byte also covers what was not decoded above, such as the track's record and
    // the 4 bytes between placement and text.
    EXPECT_EQ(bytesAgain, bytes);

    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
    QDir().mkpath(dir);
    EXPECT_TRUE(app.GetMainFrame()->grab().save(dir + "/layout-three-views.png"));

    // Names that would leave the layout folder are refused.
    EXPECT_FALSE(ApplyLayoutByName(doc, "../Three"));
    EXPECT_FALSE(ApplyLayoutByName(doc, "sub/Three"));
}

namespace {

// A kind that exists once per song: choosing it again activates it, or closes it while active.
class CSingleViewFactory : public CTestViewFactory {
public:
    using CTestViewFactory::CTestViewFactory;
    // Looks for a view of this factory in the given song only, so each song can have its own.
    // Returns null when there is none, which the tests use to see that the command closed it.
    CAppView* Existing(CTunemillDoc* doc)
    {
        for (CAppView* v : CAppView::GetAllViews())
            if (v->GetFactory() == this && v->GetViewDocument() == doc)
                return v;
        return nullptr;
    }
    bool HasViewFor(CTunemillDoc* doc) override { return Existing(doc) != nullptr; }
    // The command comes here whether or not a view exists. An existing one is handed to
    // ToggleOrActivateView, which may close it, so only the other branch makes a view and raises
    // the count in made.
    CAppView* CreateView(CTunemillDoc* doc) override
    {
        if (CAppView* v = Existing(doc))
            return ToggleOrActivateView(v);
        return CTestViewFactory::CreateView(doc);
    }
};

} // namespace

TEST_F(AppViewFixture, ASingleViewsCommandOpensItClosesItWhileActiveAndRestoresItWhenMinimised)
{
    CSingleViewFactory console(ID_VIEW_CONSOLE, kSingleGuid);
    ASSERT_TRUE(CAppViewFactory::Register(console.key, &console));
    EXPECT_FALSE(CCanDoCmdUI().CanDo(ID_VIEW_EVENT_LIST)); // no kind registered: no handler
    EXPECT_TRUE(CCanDoCmdUI().CanDo(ID_VIEW_CONSOLE));

    ASSERT_TRUE(app.RunCommand(ID_VIEW_CONSOLE));
    ASSERT_NE(console.Existing(doc), nullptr);
    EXPECT_EQ(GetActiveAppView(), console.Existing(doc));
    ASSERT_TRUE(app.RunCommand(ID_VIEW_CONSOLE)); // active: closes
    EXPECT_EQ(console.Existing(doc), nullptr);
    ASSERT_TRUE(app.RunCommand(ID_VIEW_CONSOLE));
    ASSERT_NE(console.Existing(doc), nullptr);
    // Three commands, but the second one closed the view, so only the first and the third made
    // one.
    EXPECT_EQ(console.made, 2);

    // Not active: the command brings it forward instead of closing it.
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    ASSERT_TRUE(app.RunCommand(ID_VIEW_CONSOLE));
    EXPECT_EQ(GetActiveAppView(), console.Existing(doc));
    // Minimised: restored.
    console.Existing(doc)->ShowFrameState(2);
    ASSERT_TRUE(console.Existing(doc)->GetChildFrame()->isMinimized());
    ASSERT_TRUE(app.RunCommand(ID_VIEW_CONSOLE));
    ASSERT_NE(console.Existing(doc), nullptr);
    EXPECT_FALSE(console.Existing(doc)->GetChildFrame()->isMinimized());
    // Still 2: bringing the view forward and restoring it both reused the one that was there.
    EXPECT_EQ(console.made, 2);

    // The factory is a local object, so its view goes first, then its registration.
    console.Existing(doc)->DestroyFrame();
    CAppViewFactory::Unregister(console.key);
}

TEST_F(AppViewFixture, ASavedSongReopensWithItsViewsAndCurrentTrackUnlessTheOptionIsOff)
{
    // Opened in this order, "right" ends up on top. The reopened song has to show the same
    // stacking, so the order is part of what is checked below.
    for (const char* state : {"left", "right"}) {
        ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
        dynamic_cast<CTestView*>(GetActiveAppView())->own = state;
    }
    doc->SetCurrentTrack(3);
    const std::string path = home.File("views.sqp");
    // Takes the place of the file dialog. The lambda refers to the local path, so it must be
    // cleared before this test returns.
    CTunemillApp::SetFileNameHook([&](bool, const std::string&) { return path; });
    ASSERT_TRUE(app.DoSave(doc, true));
    ASSERT_TRUE(app.CloseDocument(doc));
    // Closed windows are deleted through deferred delete events, which a test without a running
    // event loop has to deliver itself before it counts views. The fixture's doc is not used again
    // after the close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ViewsOf(&roll).empty());

    CTunemillDoc* again = app.OpenDocumentFile(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCurrentTrack(), 3);
    // Putting views and the current track back is part of loading and must not mark the song as
    // changed.
    EXPECT_FALSE(again->IsModified());
    std::vector<std::string> states;
    // Only views that belong to the reopened song count, read from the bottom of the stack to the
    // top.
    for (QMdiSubWindow* frame : Area()->subWindowList(QMdiArea::StackingOrder))
        if (auto* view = dynamic_cast<CTestView*>(FindAppView(frame)); view && view->GetDocument() == again)
            states.push_back(view->own);
    EXPECT_EQ(states, (std::vector<std::string>{"left", "right"}));
    ASSERT_TRUE(app.CloseDocument(again));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CWindowLayoutOptions::SetLoadFromSqpFiles(false);
    CTunemillDoc* plain = app.OpenDocumentFile(path);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(ViewsOf(&roll).empty());
    EXPECT_EQ(plain->GetCurrentTrack(), 3); // the track is the song's either way
    CWindowLayoutOptions::SetLoadFromSqpFiles(true);
    CTunemillApp::SetFileNameHook(nullptr);
}

TEST_F(AppViewFixture, TheLayoutsDialogListsAddsDeletesAndRenamesLayoutFiles)
{
    const std::string folder = GetLayoutFolder();
    // Each file holds a single byte, so its size later tells an untouched file from one that was
    // overwritten. The hidden file, the folder with the layout extension and the text file must
    // all stay out of the list.
    for (const char* name : {"Beta", "alpha", ".hidden"})
        std::ofstream(folder + "/" + name + kLayoutExtension) << "x";
    std::filesystem::create_directory(folder + "/Folder" + kLayoutExtension);
    std::ofstream(folder + "/notes.txt") << "x";
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));

    CWindowLayoutsDlg dlg(doc, folder, "Beta", app.GetMainFrame());
    dlg.EnsureInitialized();
    QListWidget* list = dlg.GetList();
    const auto Names = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text().toStdString());
        return names;
    };
    const auto Selected = [&] { return list->currentItem() ? list->currentItem()->text().toStdString() : std::string(); };
    // The order ignores case: by character codes "Beta" would come before "alpha".
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Beta"}));
    EXPECT_EQ(Selected(), "Beta");
    auto* load = qobject_cast<QPushButton*>(::GetDlgItem(&dlg, IDOK));
    EXPECT_TRUE(load->isEnabled());
    list->clearSelection();
    EXPECT_FALSE(load->isEnabled());
    list->setCurrentRow(1);

    // Add: the name asked, refused with a dot, confirmed over an existing file.
    std::string typed;
    std::vector<int> captions;
    // Answers the name prompt with whatever typed holds at that moment and notes each caption.
    // Both are captured by reference, so later steps only change typed, and the hook has to be
    // cleared while they still exist.
    CWindowLayoutsDlg::SetNamePrompt([&](int caption, int, std::string& name) {
        captions.push_back(caption);
        name = typed;
        return true;
    });
    typed = "  my.layout ";
    dlg.OnCommand(CWindowLayoutsDlg::kAddId, 0, nullptr);
    // The box shows the name without the blanks around it, so trimming happens before the check
    // that refuses the dot.
    ASSERT_EQ(boxes, std::vector<std::string>{"Invalid name: \"my.layout\""});
    typed = " Strings ";
    dlg.OnCommand(CWindowLayoutsDlg::kAddId, 0, nullptr);
    // Still the one box from the refused name: a new name is written without a question.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Beta", "Strings"}));
    EXPECT_EQ(Selected(), "Strings");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(folder + "/Strings" + kLayoutExtension, bytes));
    // The fixed 60 bytes, then one view: a 20 byte header, 48 bytes and the 5 characters of
    // "state".
    EXPECT_EQ(bytes.size(), 60u + 20u + 48u + 5u);
    typed = "Beta";
    // The question whether to replace is an OK/Cancel box, so the fixture's hook passes this
    // answer on. After Cancel the file must still be the single byte written at the start.
    answer = IDCANCEL;
    dlg.OnCommand(CWindowLayoutsDlg::kAddId, 0, nullptr);
    EXPECT_EQ(boxes.back(), "Replace existing layout? : \"Beta\"");
    ASSERT_TRUE(ReadWholeFile(folder + "/Beta" + kLayoutExtension, bytes));
    EXPECT_EQ(bytes.size(), 1u); // kept
    answer = IDOK;
    dlg.OnCommand(CWindowLayoutsDlg::kAddId, 0, nullptr);
    ASSERT_TRUE(ReadWholeFile(folder + "/Beta" + kLayoutExtension, bytes));
    EXPECT_EQ(bytes.size(), 133u);
    // One caption for each of the four Add commands, including the one with the refused name and
    // the one that was cancelled.
    EXPECT_EQ(captions, (std::vector<int>{16994, 16994, 16994, 16994}));

    // Delete selects the entry that followed, or the one before the last.
    list->setCurrentRow(1);
    // Row 1 is "Beta". Once it is gone, "Strings" moves up into that row and becomes the
    // selection, which the rename below then works on.
    dlg.OnCommand(CWindowLayoutsDlg::kDeleteId, 0, nullptr);
    EXPECT_EQ(boxes.back(), "Delete Layout? : \"Beta\"");
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Strings"}));
    EXPECT_EQ(Selected(), "Strings");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Beta" + kLayoutExtension));

    // Rename: the old file goes only once the new one is there.
    typed = "Zither";
    dlg.OnCommand(CWindowLayoutsDlg::kRenameId, 0, nullptr);
    EXPECT_EQ(captions.back(), 17007);
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "Zither"}));
    EXPECT_EQ(Selected(), "Zither");
    ASSERT_TRUE(ReadWholeFile(folder + "/Zither" + kLayoutExtension, bytes));
    // The same 133 bytes as "Strings" had, so the rename carried the layout over under the new
    // name.
    EXPECT_EQ(bytes.size(), 133u);
    typed = "../Escape";
    dlg.OnCommand(CWindowLayoutsDlg::kRenameId, 0, nullptr);
    EXPECT_EQ(boxes.back(), "Invalid name: \"../Escape\"");
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/Escape" + kLayoutExtension));
    CWindowLayoutsDlg::SetNamePrompt(nullptr);

    // The options are stored as soon as they change.
    auto* closeOld = qobject_cast<QCheckBox*>(::GetDlgItem(&dlg, CWindowLayoutsDlg::kCloseOldId));
    ASSERT_TRUE(closeOld->isChecked());
    closeOld->setChecked(false);
    EXPECT_FALSE(CWindowLayoutOptions::OnLoadCloseOld());
    // The default passed is 1, so reading 0 proves that the value was really written and not
    // merely missing.
    EXPECT_EQ(CRegKey("Window Layouts").GetDword("OnLoadCloseOld", 1), 0u);
    closeOld->setChecked(true);

    dlg.show();
    QApplication::processEvents();
    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().save(dir + "/window-layouts-dialog.png"));

    dlg.OnCommand(IDOK, 0, load);
    EXPECT_EQ(dlg.GetChosenName(), "Zither");
    EXPECT_EQ(dlg.GetChosenKind(), 1);
}

TEST_F(AppViewFixture, TheLayoutsCommandAppliesTheChosenLayoutClosingTheOldViewsFirst)
{
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    dynamic_cast<CTestView*>(GetActiveAppView())->own = "saved";
    ASSERT_TRUE(SaveLayoutFile(doc, GetLayoutFolder() + "/Saved" + kLayoutExtension));
    // Changed after saving, so the text shows whether a view was put back from the file ("saved")
    // or is the one that was already open ("old").
    dynamic_cast<CTestView*>(GetActiveAppView())->own = "old";

    CAppViewCommands::SetLayoutsDialogHook([] { return std::string("Saved"); });
    ASSERT_TRUE(app.RunCommand(ID_VIEW_LAYOUTS));
    ASSERT_EQ(ViewsOf(&roll).size(), 1u);
    EXPECT_EQ(dynamic_cast<CTestView*>(ViewsOf(&roll)[0])->own, "saved");
    // Without "OnLoadCloseOld" the views stay and the layout's come on top.
    CWindowLayoutOptions::SetOnLoadCloseOld(false);
    ASSERT_TRUE(app.RunCommand(ID_VIEW_LAYOUTS));
    // The view from the first run stays open and the layout adds its own, hence two.
    EXPECT_EQ(ViewsOf(&roll).size(), 2u);
    CWindowLayoutOptions::SetOnLoadCloseOld(true);
    CAppViewCommands::SetLayoutsDialogHook(nullptr);
}

TEST_F(AppViewFixture, HintsReachEveryViewOfTheSongButTheSenderAndCaptionsFollowTheModifiedFlag)
{
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    auto* a = dynamic_cast<CTestView*>(GetActiveAppView());
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    auto* b = dynamic_cast<CTestView*>(GetActiveAppView());
    ASSERT_NE(a, b);
    // The sender is left out because it already knows of its change. The other view must receive
    // both numbers unaltered, and exactly once.
    doc->NotifyViews(a, 4, 9);
    EXPECT_TRUE(a->hints.empty());
    EXPECT_EQ(b->hints, (std::vector<std::pair<int, intptr_t>>{{4, 9}}));

    doc->SetModifiedFlag(true);
    EXPECT_TRUE(a->GetChildFrame()->windowTitle().startsWith("(Untitled) - Test"));
    // Only the song's own window shows the asterisk in what is checked here. The view's caption
    // goes on from the name straight to " - Test".
    EXPECT_EQ(app.GetFrameOf(doc)->windowTitle().toStdString(), "(Untitled)*");

    // The active view's tracks are the song's tracks for commands.
    std::vector<int> tracks;
    // The active view shows no tracks yet, so the call has to report failure. The same call
    // succeeds below once b, which is still active, has one.
    EXPECT_FALSE(doc->GetActiveViewTracks(tracks));
    // The song may have no track at this index yet, so one is made there if needed.
    CTrack* track = doc->GetSong()->GetTrack(5);
    if (!track)
        track = CTrack::Create(doc->GetSong(), 5);
    ASSERT_NE(track, nullptr);
    b->shows = {track};
    EXPECT_TRUE(doc->GetActiveViewTracks(tracks));
    EXPECT_EQ(tracks, std::vector<int>{5});

    // Closing one view's window leaves the song open; the song's own window, too, while views
    // remain.
    b->GetChildFrame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ViewsOf(&roll).size(), 1u);
    app.GetFrameOf(doc)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both the song's window and one view's window are closed by now. The remaining view keeps the
    // song open, and the hint sent next shows that it is still connected to it.
    ASSERT_EQ(app.GetDocuments().size(), 1u);
    doc->NotifyViews(nullptr, 2, 0);
    EXPECT_EQ(a->hints.back(), (std::pair<int, intptr_t>{2, 0}));
    // The last window closes the song (its changes not kept: the answer is No).
    a->GetChildFrame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app.GetDocuments().empty());
    EXPECT_TRUE(ViewsOf(&roll).empty());
}

TEST_F(AppViewFixture, AClosedWindowHandsOverToTheOneUsedBeforeItMaximisedOnlyWhenItWas)
{
    app.GetMainFrame()->show();
    QApplication::processEvents();
    QMdiSubWindow* song = app.GetFrameOf(doc);
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    QMdiSubWindow* first = GetActiveAppView()->GetChildFrame();
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    QMdiSubWindow* second = GetActiveAppView()->GetChildFrame();
    // Used in the order song, second, first: the song's window is the oldest one, not the last used.
    for (QMdiSubWindow* w : {song, second, first})
        Area()->setActiveSubWindow(w);
    QApplication::processEvents();
    // Kept to show that the song's window never loses its normal rectangle, not even after it has
    // been maximised and restored.
    const QRect songRect = song->geometry();

    // Shown normal, the windows stay so: the one used before takes over as it is.
    first->close();
    QApplication::processEvents();
    ASSERT_EQ(Area()->activeSubWindow(), second);
    EXPECT_FALSE(second->isMaximized());
    EXPECT_EQ(song->geometry(), songRect);

    // Maximised: the window used before is maximised in its turn, each time; the others keep
    // their places.
    ASSERT_TRUE(OpenView(doc, ID_VIEW_PIANO_ROLL));
    QMdiSubWindow* third = GetActiveAppView()->GetChildFrame();
    // Only this window is maximised by hand. The second and the song's window have to take the
    // state over one after the other as the window before them closes.
    third->showMaximized();
    QApplication::processEvents();
    third->close();
    QApplication::processEvents();
    ASSERT_EQ(Area()->activeSubWindow(), second);
    EXPECT_TRUE(second->isMaximized());
    second->close();
    QApplication::processEvents();
    ASSERT_EQ(Area()->activeSubWindow(), song);
    EXPECT_TRUE(song->isMaximized());
    song->showNormal();
    // Taking over the maximised state must leave the rectangle underneath as it was at the start.
    EXPECT_EQ(song->geometry(), songRect);

    // A song closed from its maximised window leaves the other song's window maximised. (Touched,
    // the first song stays open when the new one comes.)
    doc->SetModifiedFlag(true);
    song->showMaximized();
    CTunemillDoc* other = app.OpenDocumentFile(std::string());
    ASSERT_NE(other, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(Area()->activeSubWindow(), app.GetFrameOf(other));
    ASSERT_TRUE(app.GetFrameOf(other)->isMaximized());
    app.GetFrameOf(other)->close();
    QApplication::processEvents();
    // The views were closed earlier and the other song's window has just gone, so the first song's
    // window is the only one left to take over.
    ASSERT_EQ(Area()->subWindowList().size(), 1);
    EXPECT_EQ(Area()->activeSubWindow(), song);
    EXPECT_TRUE(song->isMaximized());
}
