// The pick-track dialogs and the quick start: slot drawing, the choices stored on OK and Cancel,
// the recent list, the show-at-start setting and the requests posted to the main window.
#include "ControlTestKit.h"

#include "settings/RecentFileList.h"
#include "settings/RegKey.h"
#include "platform/ui/Controls.h"
#include "platform/ui/InterfaceFont.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/SettingsHome.h"
#include "ui/ActiveSong.h"
#include "ui/AppLink.h"
#include "ui/PickTrackDlg.h"
#include "ui/PickTracksDlg.h"
#include "ui/QuickStartDlg.h"
#include "ui/TrackSlotList.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs the track pickers against a small song, and the quick start against recorded requests. A
// picker is given a pointer to the caller's number or set, shows it as selected rows and writes it
// back on OK alone. The tests call OnCommand directly, so no modal loop runs. The quick start
// instead posts its requests through the hooks in AppLink, and they arrive only when events are
// processed. Each recorded request also says whether the dialog was still visible at that moment,
// which is how the order of closing and acting is checked.
struct SongFixture : ::testing::Test {
    void SetUp() override
    {
        EnsureTestApp();
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
        // Slots 0, 1 and 2 give the three cases that are drawn: a named track, no track, and a
        // track with an empty name.
        CTrack::Create(song, 0)->SetName("Bass");
        CTrack::Create(song, 2)->SetName("");
        CTrack::Create(song, 4)->SetName("Lead vocal, double-tracked and compressed");
        SetActiveSong(song);
    }
    void TearDown() override
    {
        // The song is withdrawn before it is destroyed, so the active song does not point at freed
        // memory.
        SetActiveSong(nullptr);
        CSeq::Destroy(song);
    }
    CSeq* song = nullptr;
};

// Columns with ink (not the background) right of x in the image.
int InkRightOf(const QImage& img, int x)
{
    int n = 0;
    // The top right pixel serves as the background colour, so nothing may be drawn in that corner.
    const QRgb bk = img.pixel(img.width() - 1, 0);
    for (int col = x; col < img.width(); ++col)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixel(col, y) != bk) {
                // A column counts once however many of its pixels differ: a stroke 2 wide and 12
                // high adds 2.
                ++n;
                break;
            }
    return n;
}

TEST_F(SongFixture, SlotsShowNumberAndNameOrBlank)
{
    const int h = CTrackSlotList::ItemHeight();
    EXPECT_EQ(h, CInterfaceFont::LineHeight() + 2);
    // The name is expected to start five average bold characters in, with the number wholly to the
    // left of that.
    const int nameX = 5 * CInterfaceFont::BoldAvgCharWidth();
    QImage items[3];
    for (int i = 0; i < 3; ++i) {
        // The image starts with undefined pixels, so DrawItem has to paint the whole rectangle for
        // the count of 0 below to hold.
        items[i] = QImage(200, h, QImage::Format_RGB32);
        QPainter p(&items[i]);
        CDC dc(p);
        CTrackSlotList::DrawItem(dc, CRect(0, 0, 200, h), i, song, false, false);
    }
    EXPECT_GT(InkRightOf(items[0], nameX), 10);  // "Bass"
    EXPECT_GT(InkRightOf(items[1], nameX), 10);  // "<blank>"
    EXPECT_EQ(InkRightOf(items[2], nameX), 0);   // a track with an empty name: the number only
    EXPECT_GT(InkRightOf(items[2], 0), 0);

    // The whole list as the dialog shows it, a few slots selected.
    CSet<int> chosen;
    // One blank slot and the one with the long name.
    chosen.Add(1);
    chosen.Add(4);
    CPickTracksDlg dlg(&chosen, nullptr);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(GalleryPath(QStringLiteral("pick-tracks.png"))));
}

TEST_F(SongFixture, PickTrackStoresTheSelectionOrMinusOne)
{
    int track = 4;
    {
        CPickTrackDlg dlg(&track, nullptr);
        dlg.EnsureInitialized();
        EXPECT_EQ(dlg.GetList()->currentRow(), 4);
        EXPECT_EQ(dlg.GetList()->count(), 256);
        dlg.GetList()->setCurrentRow(7);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        EXPECT_EQ(track, 7);
    }
    {
        CPickTrackDlg dlg(&track, nullptr);
        dlg.EnsureInitialized();
        // This clears the selection but not the current row, so the -1 below shows that OK goes by
        // the selection.
        dlg.GetList()->clearSelection();
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        EXPECT_EQ(track, -1);
    }
    {
        track = 300;  // out of range: nothing selected at first
        CPickTrackDlg dlg(&track, nullptr);
        dlg.EnsureInitialized();
        EXPECT_TRUE(dlg.GetList()->selectedItems().isEmpty());
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
        // Cancel leaves even an unusable number alone, where OK with nothing selected would have
        // stored -1.
        EXPECT_EQ(track, 300);
    }
}

TEST_F(SongFixture, PickTracksRefillsTheSetOnOkOnly)
{
    CSet<int> set;
    set.Add(3);
    set.Add(9);
    {
        CPickTracksDlg dlg(&set, nullptr);
        dlg.EnsureInitialized();
        EXPECT_TRUE(dlg.GetList()->item(3)->isSelected());
        EXPECT_TRUE(dlg.GetList()->item(9)->isSelected());
        dlg.GetList()->item(200)->setSelected(true);
        dlg.GetList()->item(3)->setSelected(false);
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
        // The rows now selected, 9 and 200, are two as well. It is the next block, finding 3 at
        // index 0, that shows the set was kept.
        EXPECT_EQ(set.GetCount(), 2);
    }
    {
        CPickTracksDlg dlg(&set, nullptr);
        dlg.EnsureInitialized();
        dlg.GetList()->item(200)->setSelected(true);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        // The set now holds 3, 9 and 200 in row order.
        ASSERT_EQ(set.GetCount(), 3);
        EXPECT_EQ(set.GetAt(0), 3);
        EXPECT_EQ(set.GetAt(2), 200);
    }
    {
        CPickTracksDlg dlg(&set, nullptr);
        dlg.EnsureInitialized();
        dlg.GetList()->clearSelection();
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        // OK with no rows selected empties the set; it does not keep the old members.
        EXPECT_TRUE(set.IsEmpty());
    }
}

struct QuickStartFixture : ::testing::Test {
    void SetUp() override
    {
        EnsureTestApp();
        AppLink().postCommand = [this](int id, int code) { requests.push_back(QStringLiteral("cmd %1/%2 %3").arg(id).arg(code).arg(open())); };
        AppLink().postOpenFile = [this](QString path) { requests.push_back(QStringLiteral("open %1 %2").arg(path).arg(open())); };
        AppLink().postHelp = [this](int ctx) { requests.push_back(QStringLiteral("help %1 %2").arg(ctx).arg(open())); };
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they must be gone before it is destroyed. The recent
        // list is a test's local variable and is unhooked for the same reason.
        AppLink() = CAppLink{};
        SetRecentFileList(nullptr);
    }
    // Called by the hooks on delivery, not when the button is clicked. A null dlg counts as
    // closed, so a test may delete the dialog first.
    QString open() const { return dlg && dlg->isVisible() ? QStringLiteral("while open") : QStringLiteral("after close"); }
    // dlg must be set and the id must belong to a button, as neither is checked here.
    void Click(int id) { static_cast<QAbstractButton*>(GetDlgItem(dlg, id))->click(); }
    SettingsHome home;
    QStringList requests;
    CQuickStartDlg* dlg = nullptr;
};

TEST_F(QuickStartFixture, WithoutRecentProjectsTheRecentControlsAreOff)
{
    CQuickStartDlg d(nullptr);
    dlg = &d;
    d.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(GetDlgItem(&d, IDC_QS_RECENT)->isEnabled());
    auto* combo = static_cast<QComboBox*>(GetDlgItem(&d, IDC_QS_RECENT_LIST));
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(GetButtonCheck(GetDlgItem(&d, IDC_QS_SHOW_AT_START)), BST_CHECKED);  // absent means on
    EXPECT_TRUE(d.grab().save(GalleryPath(QStringLiteral("quick-start.png"))));
    // Cleared before d goes out of scope, so that open() cannot reach a destroyed dialog.
    dlg = nullptr;
}

TEST_F(QuickStartFixture, ButtonsCloseTheDialogBeforeTheMainWindowActs)
{
    struct Case {
        int button;
        QString request;
    } cases[] = {{IDC_QS_OPEN, QStringLiteral("cmd 57601/1 after close")},
                 {IDC_QS_NEW, QStringLiteral("cmd 32947/1 after close")},
                 {IDC_QS_HELP, QStringLiteral("help 97802 after close")}};
    for (const Case& c : cases) {
        requests.clear();
        CQuickStartDlg d(nullptr);
        dlg = &d;
        d.show();
        Click(c.button);
        EXPECT_TRUE(requests.isEmpty());  // posted, not sent
        // Delivers the posted request; its text ends in "after close" only if the dialog was
        // hidden by then.
        QCoreApplication::processEvents();
        EXPECT_EQ(requests, QStringList{c.request});
        EXPECT_FALSE(d.isVisible());
        dlg = nullptr;
    }
}

TEST_F(QuickStartFixture, TheRecentPathIsPostedByValue)
{
    // The path lies below the current directory, so the box shows it shortened to songs/demo.hdp
    // while the request must carry it in full.
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("songs/demo.hdp"));
    {
        // The program's list as the settings store holds it, with a hole in its third place.
        CRegKey stored("Recent File List", CRegKeyBase::modeCreate);
        stored.SetString("File1", path.toUtf8().constData());
        stored.SetString("File2", "/elsewhere/b.hdp");
        stored.SetString("File4", "/c.hdp");
    }
    CRecentFileList list(8);
    list.ReadList();
    SetRecentFileList(&list);
    // On the heap, because it has to be deleted before the events are processed.
    dlg = new CQuickStartDlg(nullptr);
    dlg->show();
    auto* combo = static_cast<QComboBox*>(GetDlgItem(dlg, IDC_QS_RECENT_LIST));
    // File3 is missing, so File4 is not reached and only the first two entries are shown.
    ASSERT_EQ(combo->count(), 2);  // the list stops at the empty place
    EXPECT_EQ(combo->itemText(0), QStringLiteral("songs/demo.hdp"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("/elsewhere/b.hdp"));
    EXPECT_EQ(combo->currentIndex(), 0);
    Click(IDC_QS_RECENT);
    // The dialog, the list and the text it showed are gone before the request is delivered.
    delete dlg;
    dlg = nullptr;
    list.Remove(0);
    SetRecentFileList(nullptr);
    // Only now does the request arrive, so it must own a copy of the path: every place it could
    // have been read from is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(requests, QStringList{QStringLiteral("open %1 after close").arg(path)});
    CRegKey(nullptr, CRegKeyBase::modeCreate).DeleteSubKeyTree("Recent File List");
}

TEST_F(QuickStartFixture, ClearingTheCheckBoxWritesTheSettingAtOnce)
{
    EXPECT_TRUE(CQuickStartDlg::ShowAtStart());
    CQuickStartDlg d(nullptr);
    dlg = &d;
    d.show();
    Click(IDC_QS_SHOW_AT_START);
    // The fallback of 7 would come back if nothing were stored, so reading 0 proves that the click
    // wrote the value.
    EXPECT_EQ(CRegKey("").GetDword("ShowQuickStart", 7), 0u);
    EXPECT_FALSE(CQuickStartDlg::ShowAtStart());
    Click(IDC_QS_HELP);  // closed with another button: the setting stays written
    QCoreApplication::processEvents();
    EXPECT_EQ(CRegKey("").GetDword("ShowQuickStart", 7), 0u);
    dlg = nullptr;
}

}  // namespace
