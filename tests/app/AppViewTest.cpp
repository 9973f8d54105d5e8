// The view base and its factories in the running application, offscreen: opening views by
// command, the state a new view takes over from the last one of its kind, closing a song's
// views, and where a stored placement puts a frame.
#include "TestViews.h"

#include "app/AppViews.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "app/doc/Guid.h"
#include "app/doc/TunemillDoc.h"
#include "app/AppLayoutHost.h"
#include "app/doc/WindowLayout.h"
#include "app/settings/RegKey.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/UiApp.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const GUID kTestGuid = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
const GUID kSingleGuid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

class AppViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDNO; });
        ASSERT_TRUE(CAppViewFactory::Register(roll.key, &roll));
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        app.GetMainFrame()->resize(1000, 700);
        QApplication::processEvents();
        doc = app.GetActiveTunemillDoc();
        ASSERT_NE(doc, nullptr);
        // The song's own window starts maximised, which would maximise every view.
        app.GetFrameOf(doc)->showNormal();
    }
    void TearDown() override
    {
        app.ExitInstance();
        CAppViewFactory::Unregister(roll.key);
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    QMdiArea* Area() { return app.GetMainFrame()->GetMdiArea(); }
    std::vector<CAppView*> ViewsOf(CAppViewFactory* factory)
    {
        std::vector<CAppView*> views;
        for (CAppView* v : CAppView::GetAllViews())
            if (v->GetFactory() == factory)
                views.push_back(v);
        return views;
    }

    TestHome home;
    CTestViewFactory roll{32803, kTestGuid};
    CTunemillApp app;
    CTunemillDoc* doc = nullptr;
};

} // namespace

TEST_F(AppViewFixture, OpenViewMakesAViewOfTheRegisteredKindAndNothingForAnUnknownCommand)
{
    EXPECT_FALSE(OpenView(doc, 32801));
    EXPECT_TRUE(ViewsOf(&roll).empty());

    ASSERT_TRUE(OpenView(doc, 32803));
    ASSERT_EQ(ViewsOf(&roll).size(), 1u);
    CAppView* view = ViewsOf(&roll)[0];
    QMdiSubWindow* frame = view->GetChildFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea(), Area());
    EXPECT_EQ(FindAppView(frame), view);
    EXPECT_EQ(FindAppView(view->GetView()), view);
    EXPECT_EQ(GetActiveAppView(), view);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(frame->windowTitle().toStdString(), doc->GetFileNameOrUntitled() + " - Test 32803");
    // Hints reach the view's widget through the document.
    EXPECT_NO_FATAL_FAILURE(doc->NotifyViews(nullptr, 4, 0));
}

TEST_F(AppViewFixture, CloseDocumentViewsClosesOnlyTheSongsClosableViews)
{
    CTestViewFactory stays(CAppViewFactory::kTrackViewKey, kSingleGuid);
    stays.closesWithDocument = false;
    ASSERT_TRUE(CAppViewFactory::Register(stays.key, &stays));
    ASSERT_TRUE(OpenView(doc, 32803));
    ASSERT_TRUE(OpenView(doc, 32803));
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
    ViewsOf(&stays)[0]->DestroyFrame();
    CAppViewFactory::Unregister(stays.key);
}

namespace {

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

QRect NormalRect(CAppView* view)
{
    SWindowPlacement wp;
    EXPECT_TRUE(view->GetPlacement(wp));
    return QRect(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top);
}

} // namespace

TEST_F(AppViewFixture, RestorePlacementKeepsTheCaptionReachableAndStepsOffAnotherViewOfTheKind)
{
    ASSERT_TRUE(OpenView(doc, 32803));
    CAppView* first = ViewsOf(&roll)[0];
    QMdiSubWindow* frame = first->GetChildFrame();
    const QRect client = Area()->viewport()->rect();
    ASSERT_GT(client.width(), 600);
    ASSERT_GT(client.height(), 400);
    const int border = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);

    struct SCase {
        const char* what;
        SWindowPlacement given;
        QRect expected;
    };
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
    EXPECT_GT(wp.minY, client.height() / 2);
    EXPECT_LT(wp.minY, client.height());

    // A second view of the kind placed where the first one is steps down and right.
    first->RestorePlacement(Placement(40, 30, 340, 230));
    ASSERT_TRUE(OpenView(doc, 32803));
    CAppView* second = GetActiveAppView();
    ASSERT_NE(second, first);
    second->RestorePlacement(Placement(40, 30, 340, 230));
    const QRect stepped = NormalRect(second);
    EXPECT_GT(stepped.left(), 40);
    EXPECT_EQ(stepped.left() - 40, stepped.top() - 30);
    EXPECT_EQ(stepped.size(), QSize(300, 200));
    // ... and when the step takes it out of the client, it goes to the origin instead.
    first->RestorePlacement(Placement(client.width() - 300, 0, client.width(), 200));
    second->RestorePlacement(Placement(client.width() - 300, 0, client.width(), 200));
    EXPECT_EQ(NormalRect(second).topLeft(), QPoint(0, 0));

    // A maximised placement shows the frame maximised and keeps its normal rectangle.
    second->RestorePlacement(Placement(60, 50, 360, 250, 3));
    EXPECT_TRUE(second->GetChildFrame()->isMaximized());
    ASSERT_TRUE(second->GetPlacement(wp));
    EXPECT_EQ(wp.showCmd, 3u);
    EXPECT_EQ(QRect(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top), QRect(60, 50, 300, 200));
}

TEST_F(AppViewFixture, ANewViewTakesOverTheStateTheLastOneOfItsKindLeftUnderViewData)
{
    ASSERT_TRUE(OpenView(doc, 32803));
    auto* first = dynamic_cast<CTestView*>(ViewsOf(&roll)[0]);
    first->own = "zoom 7";
    first->RestorePlacement(Placement(20, 20, 320, 220));
    ASSERT_TRUE(OpenView(doc, 32803));
    auto* second = dynamic_cast<CTestView*>(GetActiveAppView());
    ASSERT_NE(second, first);
    EXPECT_EQ(second->own, "zoom 7");
    // Cascaded off the first, whose place it would otherwise take.
    EXPECT_NE(NormalRect(second).topLeft(), QPoint(20, 20));

    CRegKey key("View Data");
    ASSERT_TRUE(key.IsOpen());
    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; RegEnumValue(key, i, &name) == 0; ++i)
        names.push_back(name);
    ASSERT_EQ(names, std::vector<std::string>{"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"});
    EXPECT_EQ(names[0].size(), 38u);
    EXPECT_EQ(key.GetBinarySize(names[0].c_str()), 44u + 4u + 6u);

    // A stored state of a size the view refuses leaves the new view as it was made.
    const uint8_t junk[10] = {};
    key.SetBinary(names[0].c_str(), junk, sizeof junk);
    CloseDocumentViews(doc);
    ASSERT_TRUE(OpenView(doc, 32803));
    EXPECT_EQ(dynamic_cast<CTestView*>(GetActiveAppView())->own, "state");
}

TEST_F(AppViewFixture, OpenViewWhileTheActiveFrameIsMaximisedShowsTheNewViewMaximised)
{
    ASSERT_TRUE(OpenView(doc, 32803));
    EXPECT_FALSE(GetActiveAppView()->GetChildFrame()->isMaximized());
    GetActiveAppView()->ShowFrameState(3);
    ASSERT_TRUE(OpenView(doc, 32803));
    EXPECT_TRUE(GetActiveAppView()->GetChildFrame()->isMaximized());
}

TEST_F(AppViewFixture, ThreeViewsSavedAsALayoutComeBackAtTheirPlaces)
{
    const QRect places[] = {QRect(10, 10, 300, 180), QRect(330, 40, 280, 220), QRect(120, 260, 420, 150)};
    const char* states[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(OpenView(doc, 32803));
        auto* view = dynamic_cast<CTestView*>(GetActiveAppView());
        view->own = states[i];
        const QRect& r = places[i];
        view->RestorePlacement(Placement(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
    }
    const std::string path = GetLayoutFolder() + "/Three" + kLayoutExtension;
    ASSERT_TRUE(SaveLayoutFile(doc, path));

    // The file: signature, current track, the three views bottom to top, the end.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    size_t size = 16 + 24 + 20;
    for (const char* s : states)
        size += 20 + 48 + std::strlen(s);
    ASSERT_EQ(bytes.size(), size);
    size_t at = 40;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GuidFromBytes(&bytes[at]), kTestGuid);
        uint32_t length;
        std::memcpy(&length, &bytes[at + 16], 4);
        EXPECT_EQ(length, 48 + std::strlen(states[i]));
        SWindowPlacement wp;
        std::memcpy(&wp, &bytes[at + 20], 44);
        EXPECT_EQ(wp.length, 44u);
        EXPECT_EQ(wp.showCmd, 1u);
        EXPECT_EQ(QRect(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top), places[i]) << i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[at + 20 + 48]), length - 48), states[i]);
        at += 20 + length;
    }
    EXPECT_EQ(GuidFromBytes(&bytes[at]), kLayoutEndChunk);

    CloseDocumentViews(doc);
    ASSERT_TRUE(ViewsOf(&roll).empty());
    ASSERT_TRUE(ApplyLayoutByName(doc, "Three"));
    QApplication::processEvents();
    const QList<QMdiSubWindow*> stack = Area()->subWindowList(QMdiArea::StackingOrder);
    std::vector<CTestView*> back;
    for (QMdiSubWindow* frame : stack)
        if (auto* view = dynamic_cast<CTestView*>(FindAppView(frame)))
            back.push_back(view);
    ASSERT_EQ(back.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i]->own, states[i]);
        EXPECT_EQ(NormalRect(back[i]), places[i]) << i;
        EXPECT_EQ(back[i]->GetChildFrame()->geometry(), places[i]) << i;
    }
    // Written again, the layout is the same file.
    const std::string again = GetLayoutFolder() + "/Again" + kLayoutExtension;
    ASSERT_TRUE(SaveLayoutFile(doc, again));
    std::vector<uint8_t> bytesAgain;
    ASSERT_TRUE(ReadWholeFile(again, bytesAgain));
    EXPECT_EQ(bytesAgain, bytes);

    const QString dir = QStringLiteral(HD_BUILD_DIR "/test-output/app");
    QDir().mkpath(dir);
    EXPECT_TRUE(app.GetMainFrame()->grab().save(dir + "/layout-three-views.png"));

    // Names that would leave the layout folder are refused.
    EXPECT_FALSE(ApplyLayoutByName(doc, "../Three"));
    EXPECT_FALSE(ApplyLayoutByName(doc, "sub/Three"));
}
