// The effects bin on a MIDI track's chain, with real mouse and key events: plug-ins inserted from
// its context menu at the end and before the item clicked (also scrolled), a chain that refuses,
// Delete, Ctrl with the arrows, the notifications to its parent, no editing while another song
// plays, and drags started by a press and moves. Pictures under test-output/plugins.
#include "PlugInFixture.h"

#include "console/ConsoleTrace.h"
#include "document/DocServices.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "engine/MidiFxChain.h"
#include "engine/MidiFxHost.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "plugins/MidiFxChainLink.h"
#include "plugins/PlugInUiHost.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "song/Seq.h"
#include "song/Track.h"

#include "support/MouseInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <QToolButton>

namespace patchpoint {

using plugtest::PlugInFixture;

// The bin's parent: what it was told, and the context-menu requests that reached it (a console
// strip opens its own menu on one).
class CBinParent : public QWidget, public ICommandTarget {
public:
    bool OnCommand(int, int code, QWidget*) override
    {
        codes.push_back(code);
        return true;
    }
    void contextMenuEvent(QContextMenuEvent*) override { ++contextMenus; }
    std::vector<int> codes;
    int contextMenus = 0;
};

class PatchPointCtrlTest : public PlugInFixture {
protected:
    void SetUp() override
    {
        PlugInFixture::SetUp();
        CUiApp::Ensure();
        ASSERT_TRUE(UsePackages({}));
        CMidiFxHost::Install();
        ResetPlugInDiscovery(false);
        EnsurePlugInsEnumerated();
        IPlugInUiHost::Install(&reports);
        SetBeepHook([this] { ++beeps; });
        doc = std::make_unique<CTunemillDoc>(10);
        ASSERT_TRUE(OnNewDocument(*doc));
        CTrack* track = CTrack::Create(doc->GetSong(), 1);
        void* chain = nullptr;
        ASSERT_TRUE(track->GetFxInsert(nullptr, &chain, true));
        link = std::make_unique<CMidiFxChainLink>(*static_cast<CMidiFxChain*>(chain));
        parent = std::make_unique<CBinParent>();
        parent->resize(200, 200);
        bin = new CPatchPointCtrl(doc.get(), parent.get());
        bin->setGeometry(10, 10, 130, 120);
        bin->SetItemBkColor(RGB(230, 220, 190));
        bin->SetTextColor(RGB(0, 0, 0));
        bin->SetBkColor(RGB(90, 90, 110));
        bin->SetFxChain(link.get(), CPatchPointCtrl::kindMidi);
        parent->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        parent.reset();
        link.reset();
        doc.reset();
        SetBeepHook(nullptr);
        IPlugInUiHost::Install(nullptr);
        ResetPlugInDiscovery(false);
        PlugInFixture::TearDown();
    }
    // The chain's effects by name.
    std::vector<std::string> Chain() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < link->GetCount(); ++i) {
            FxInfo info{};
            EXPECT_TRUE(link->GetInfo(i, info));
            names.push_back(info.name);
        }
        return names;
    }
    std::vector<std::string> Items() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < bin->GetItemCount(); ++i)
            names.push_back(bin->GetItemName(i));
        return names;
    }
    // Right-clicks at the point and chooses the item: "&Delete" on the menu, a plug-in in its
    // MIDI popup. False when the menu did not offer it.
    bool Choose(QPoint at, const QString& item)
    {
        bool chosen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            for (QAction* a : menu->actions()) {
                if (a->text() == item && a->isEnabled()) {
                    chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            }
            for (QAction* a : menu->actions())
                if (a->text() == "&MIDI Effects" && a->menu() && menu->activeAction() != a) {
                    menu->setActiveAction(a);
                    return;
                }
            menu->close();
        });
        poll.start();
        // Through the window, as the window system delivers a click: the press, and the
        // context-menu request that follows it.
        QTest::mouseClick(parent->windowHandle(), Qt::RightButton, {}, bin->mapTo(parent.get(), at));
        QApplication::processEvents();
        poll.stop();
        return chosen;
    }
    QPoint Below() const { return QPoint(bin->width() / 2, bin->height() - 3); }
    QPoint On(int index) const { return bin->GetItemRect(index).center(); }
    static void Grab(QWidget* w, const char* name)
    {
        const std::string dir = hd::test::BuildPath("test-output/plugins");
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(w->grab().save(QString::fromStdString(dir + "/" + name)));
    }

    IPlugInUiHost reports;
    std::unique_ptr<CTunemillDoc> doc;
    std::unique_ptr<CMidiFxChainLink> link;
    std::unique_ptr<CBinParent> parent;
    CPatchPointCtrl* bin = nullptr;
    int beeps = 0;
};

// A right-click below the items appends, on an item inserts before it, also scrolled; a plug-in
// the chain refuses is reported and leaves the list as the chain is.
TEST_F(PatchPointCtrlTest, InsertsAtTheEndAndBeforeTheItemClicked)
{
    EXPECT_EQ(bin->ToolTipAt(Below()), "Right click to patch an effect");
    Grab(bin, "effects-bin-empty.png");
    ASSERT_TRUE(Choose(Below(), "Octave Up"));
    ASSERT_TRUE(Choose(Below(), "Stretch"));
    ASSERT_TRUE(Choose(On(1), "Start Marker"));
    EXPECT_EQ(Chain(), (std::vector<std::string>{"Octave Up", "Start Marker", "Stretch"}));
    EXPECT_EQ(Items(), Chain());
    EXPECT_EQ(bin->GetDisplayText(0), "Octave Up");
    EXPECT_EQ(bin->ToolTipAt(On(1)), "Start Marker");
    EXPECT_TRUE(bin->ToolTipAt(Below()).isEmpty()) << "below the items of a bin with effects";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(parent->contextMenus, 0) << "the bin's menu was the only one: no second menu from its parent";

    ASSERT_TRUE(Choose(On(0), "Refuse"));
    EXPECT_FALSE(reports.LastReport().empty()) << "the refusal is told";
    EXPECT_EQ(Items(), Chain());
    EXPECT_EQ(Chain().size(), 3u);

    // Five items in a bin of about four rows: it scrolls; the first visible is then item 1.
    ASSERT_TRUE(Choose(Below(), "Octave Up"));
    ASSERT_TRUE(Choose(Below(), "Stretch"));
    bin->resize(bin->width(), 4 + 3 * (bin->GetItemRect(0).height() + 1));
    QApplication::processEvents();
    ASSERT_LT(bin->height(), 5 * (bin->GetItemRect(0).height() + 1));
    QToolButton* down = nullptr;
    for (QToolButton* b : bin->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (b->arrowType() == Qt::DownArrow)
            down = b;
    ASSERT_NE(down, nullptr);
    ASSERT_TRUE(down->isVisible()) << "the items do not fit: the scroll buttons show";
    // With a selection the button moves it first, scrolling once it leaves the rows.
    for (int i = 0; i < 4 && bin->GetFirstVisible() == 0; ++i)
        QTest::mouseClick(down, Qt::LeftButton);
    ASSERT_EQ(bin->GetFirstVisible(), 1);
    Grab(bin, "effects-bin-scrolled.png");
    ASSERT_TRUE(Choose(On(1), "Stretch"));
    EXPECT_EQ(Chain(), (std::vector<std::string>{"Octave Up", "Stretch", "Start Marker", "Stretch", "Octave Up", "Stretch"}));
    EXPECT_EQ(Items(), Chain());
}

// Delete removes the selected effect (the selection goes on to the next), the menu's "&Delete"
// the one clicked; Ctrl+Down twice and releasing Ctrl moves the anchor two places, Ctrl+Up back.
TEST_F(PatchPointCtrlTest, DeleteAndCtrlMoves)
{
    for (const char* name : {"Octave Up", "Stretch", "Start Marker", "Octave Up"})
        ASSERT_TRUE(Choose(Below(), name));
    bin->SetItemBkColor(RGB(200, 220, 240));
    QTest::mouseClick(bin, Qt::LeftButton, {}, On(0));
    ASSERT_EQ(bin->GetSelectedIndex(), 0);
    QTest::keyPress(bin, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyPress(bin, Qt::Key_Down, Qt::ControlModifier);
    Grab(bin, "effects-bin-ctrl-move.png");
    QTest::keyRelease(bin, Qt::Key_Control);
    EXPECT_EQ(Chain(), (std::vector<std::string>{"Stretch", "Start Marker", "Octave Up", "Octave Up"}));
    EXPECT_EQ(Items(), Chain());
    EXPECT_EQ(bin->GetSelectedIndex(), 2);
    QTest::keyPress(bin, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyRelease(bin, Qt::Key_Control);
    EXPECT_EQ(Chain(), (std::vector<std::string>{"Stretch", "Octave Up", "Start Marker", "Octave Up"}));

    QTest::keyClick(bin, Qt::Key_Delete);  // the selected one, "Octave Up" at 1
    EXPECT_EQ(Chain(), (std::vector<std::string>{"Stretch", "Start Marker", "Octave Up"}));
    EXPECT_EQ(bin->GetSelectedIndex(), 1) << "the next item";
    ASSERT_TRUE(Choose(On(2), "&Delete"));
    EXPECT_EQ(Chain(), (std::vector<std::string>{"Stretch", "Start Marker"}));
    EXPECT_FALSE(Choose(Below(), "&Delete")) << "nothing under the point: disabled";
    EXPECT_EQ(Items(), Chain());
}

// Double-click and Enter ask the parent to open the effect (515, sent); Tab and Escape give the focus
// away (256, posted). While another song plays nothing is edited: the menu and Delete beep.
TEST_F(PatchPointCtrlTest, NotificationsAndNoEditingWhileAnotherSongPlays)
{
    ASSERT_TRUE(Choose(Below(), "Octave Up"));
    DoubleClick(bin, On(0));
    EXPECT_EQ(parent->codes, (std::vector<int>{CPatchPointCtrl::kOpenNotify}));
    QTest::keyClick(bin, Qt::Key_Return);
    QTest::keyClick(bin, Qt::Key_Escape);
    EXPECT_EQ(parent->codes.size(), 2u) << "Escape's notification is posted";
    QApplication::processEvents();
    // Tab and Shift+Tab as well, not taken by the window's focus chain.
    QTest::keyClick(bin, Qt::Key_Tab);
    QTest::keyClick(bin, Qt::Key_Tab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(parent->codes, (std::vector<int>{CPatchPointCtrl::kOpenNotify, CPatchPointCtrl::kOpenNotify,
                                              CPatchPointCtrl::kFocusAwayNotify, CPatchPointCtrl::kFocusAwayNotify,
                                              CPatchPointCtrl::kFocusAwayNotify}));

    struct OtherSongPlays : IPlayTransport {
        bool IsRunning() const override { return true; }
        CSeq* GetPlaySong() const override { return nullptr; }
    } playing;
    CDocServices playingServices(playing);
    doc->SetServices(playingServices);
    QTest::mouseClick(bin, Qt::LeftButton, {}, On(0));
    QTest::keyClick(bin, Qt::Key_Delete);
    EXPECT_FALSE(Choose(Below(), "Stretch"));
    doc->SetServices(CDocServices::None());
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(Chain(), (std::vector<std::string>{"Octave Up"}));
}

}  // namespace patchpoint

namespace patchpoint {

// An audio chain that holds whatever is inserted (for a bin of the other kind).
class CListChain : public IFxChain {
public:
    int GetKind() const override { return 0; }
    int GetCount() const override { return static_cast<int>(items.size()); }
    bool Insert(int index, const FxInfo& info) override
    {
        items.insert(items.begin() + index, info);
        return true;
    }
    bool Remove(int index) override
    {
        items.erase(items.begin() + index);
        return true;
    }
    bool GetInfo(int index, FxInfo& info) const override
    {
        if (index < 0 || index >= GetCount())
            return false;
        info = items[static_cast<size_t>(index)];
        return true;
    }
    bool Move(int, IFxChain&, int) override { return false; }
    void RemoveAll() override { items.clear(); }
    std::vector<FxInfo> items;
};

// Drops of the bins' own data, as Qt delivers them: an effect moves to another bin of its kind
// or to another place in its own; a drop on the item it came from, a copy, data of another
// process, of a bin that is gone, naming an effect the bin no longer has, or of the other kind
// are refused and change nothing.
TEST_F(PatchPointCtrlTest, DropsMoveEffectsAndForeignOrForgedDataIsRefused)
{
    for (const char* name : {"Octave Up", "Stretch", "Start Marker"})
        ASSERT_TRUE(Choose(Below(), name));
    CTrack* other = CTrack::Create(doc->GetSong(), 2);
    void* chain2 = nullptr;
    ASSERT_TRUE(other->GetFxInsert(nullptr, &chain2, true));
    CMidiFxChainLink link2(*static_cast<CMidiFxChain*>(chain2));
    auto* bin2 = new CPatchPointCtrl(doc.get(), parent.get());
    bin2->setGeometry(150, 10, 40, 120);
    bin2->SetFxChain(&link2, CPatchPointCtrl::kindMidi);
    bin2->show();
    QApplication::processEvents();
    auto names = [](IFxChain& c) {
        std::vector<std::string> out;
        for (int i = 0; i < c.GetCount(); ++i) {
            FxInfo info{};
            c.GetInfo(i, info);
            out.push_back(info.name);
        }
        return out;
    };
    // Enter, then drop; whether the drop was taken.
    auto drop = [](CPatchPointCtrl* target, QMimeData* data, QPoint at, Qt::KeyboardModifiers mods = {}) {
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, mods);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, mods);
        QApplication::sendEvent(target, &event);
        const bool taken = enter.isAccepted() && event.isAccepted();
        delete data;
        return taken;
    };
    const QPoint below2(20, 100);

    EXPECT_FALSE(drop(bin, bin->MakeDragData(1), On(1))) << "onto itself";
    EXPECT_FALSE(drop(bin2, bin->MakeDragData(0), below2, Qt::ControlModifier)) << "a copy";
    auto forged = [&](auto change) {
        QMimeData* data = bin->MakeDragData(0);
        QByteArray bytes = data->data(CPatchPointCtrl::MimeType());
        change(bytes);
        data->setData(CPatchPointCtrl::MimeType(), bytes);
        return data;
    };
    EXPECT_FALSE(drop(bin2, forged([](QByteArray& b) { b[0] = static_cast<char>(b[0] ^ 0x55); }), below2)) << "another process";
    EXPECT_FALSE(drop(bin2, forged([](QByteArray& b) { b[8] = static_cast<char>(b[8] + 100); }), below2)) << "no such bin";
    EXPECT_FALSE(drop(bin2, forged([](QByteArray& b) { b[12] = 2; }), below2)) << "index 2 holds another effect";
    EXPECT_FALSE(drop(bin2, forged([](QByteArray& b) { b.chop(1); }), below2)) << "a short payload";
    CListChain audio;
    CPatchPointCtrl audioBin(doc.get(), parent.get());
    audioBin.setGeometry(10, 140, 100, 50);
    audioBin.SetFxChain(&audio, CPatchPointCtrl::kindAudio);
    EXPECT_FALSE(drop(&audioBin, bin->MakeDragData(0), QPoint(20, 20))) << "the other kind";
    // An effect of a class that is no plug-in here: shown by the chain's name, which its tip shows.
    FxInfo unknown{};
    unknown.clsid = {0x0BADC1A5, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    std::strcpy(unknown.name, "Old Reverb");
    audio.items.push_back(unknown);
    audioBin.SetFxChain(&audio, CPatchPointCtrl::kindAudio, true);
    EXPECT_EQ(audioBin.GetItemName(0), "Old Reverb");
    EXPECT_EQ(audioBin.GetDisplayText(0), "");
    EXPECT_EQ(audioBin.ToolTipAt(audioBin.GetItemRect(0).center()), "Old Reverb");
    audio.items.clear();
    EXPECT_EQ(names(*link), (std::vector<std::string>{"Octave Up", "Stretch", "Start Marker"}));
    EXPECT_TRUE(names(link2).empty());
    EXPECT_TRUE(audio.items.empty());

    ASSERT_TRUE(drop(bin2, bin->MakeDragData(1), below2));
    EXPECT_EQ(names(*link), (std::vector<std::string>{"Octave Up", "Start Marker"}));
    EXPECT_EQ(names(link2), (std::vector<std::string>{"Stretch"}));
    EXPECT_EQ(bin->GetItemCount(), 2);
    EXPECT_EQ(bin2->GetItemName(0), "Stretch");
    ASSERT_TRUE(drop(bin, bin->MakeDragData(1), On(0))) << "within the bin, before the item dropped on";
    EXPECT_EQ(names(*link), (std::vector<std::string>{"Start Marker", "Octave Up"}));
    EXPECT_EQ(bin->GetItemName(0), "Start Marker");
    // Data of a bin that is gone names nothing.
    QMimeData* gone = bin2->MakeDragData(0);
    delete bin2;
    EXPECT_FALSE(drop(bin, gone, Below()));
    EXPECT_EQ(names(link2), (std::vector<std::string>{"Stretch"}));
}

// The bins' lines in the console trace.
std::vector<std::string>& BinTraceLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Presses and moves through the window, as the window system delivers them: leaving the pressed
// item with the left button held starts a drag of that item (the bin's trace line tells), moving
// within it does not, nor moving without the button or after a press below the items.
TEST_F(PatchPointCtrlTest, LeavingThePressedItemWithTheButtonHeldStartsADrag)
{
    for (const char* name : {"Octave Up", "Stretch"})
        ASSERT_TRUE(Choose(Below(), name));
    BinTraceLines().clear();
    SetConsoleTraceWriter([](const char* line) { BinTraceLines().push_back(line); });
    auto drags = [] {
        std::vector<std::string> out;
        for (const std::string& line : BinTraceLines())
            if (line.find(" drag ") != std::string::npos)
                out.push_back(line.substr(line.find(" drag ")));
        return out;
    };
    QWindow* window = parent->windowHandle();
    auto at = [&](QPoint p) { return bin->mapTo(parent.get(), p); };
    const QRect first = bin->GetItemRect(0);
    QTest::mousePress(window, Qt::LeftButton, {}, at(first.center()));
    QTest::mouseMove(window, at(first.center() + QPoint(3, 1)));
    EXPECT_TRUE(drags().empty()) << "within the pressed item";
    QTest::mouseMove(window, at(On(1)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(On(1)));
    // This platform ends every drag at once, unaccepted.
    EXPECT_EQ(drags(), (std::vector<std::string>{" drag 0", " drag 0 ignored"})) << "leaving the item with the button held";
    QTest::mouseMove(window, at(first.center()));
    QTest::mouseMove(window, at(Below()));
    QTest::mousePress(window, Qt::LeftButton, {}, at(Below()));
    QTest::mouseMove(window, at(On(0)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(On(0)));
    SetConsoleTraceWriter(nullptr);
    EXPECT_EQ(drags().size(), 2u) << "moves without the button, or from a press below the items";
    EXPECT_EQ(Chain(), (std::vector<std::string>{"Octave Up", "Stretch"})) << "an unaccepted drag moves nothing";
}

}  // namespace patchpoint
