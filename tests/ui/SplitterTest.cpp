// The frames' splitter: the fixed first row divider, scroll bar sizes from the hook, scrolling a
// row together, double-clicks reaching the hook, and its picture.
#include "ControlTestKit.h"

#include "ui/SplitterWndEx.h"

#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// A pane that remembers its scroll position and every code it was sent, so that the tests can tell
// which panes a scroll reached and how often.
class Pane : public CWnd, public IScrollPane {
public:
    explicit Pane(QString name) : m_name(std::move(name)) {}
    bool OnScroll(unsigned code, int pos, bool) override
    {
        // One code packs both directions, the horizontal in the low byte and the vertical above
        // it. A direction that does not scroll holds 0xFF: with SB_THUMBPOSITION being 4, 0x04FF
        // gives v = 4 and h = 0xFF, and only y changes.
        const unsigned v = code >> 8, h = code & 0xFF;
        bool moved = false;
        if (v == SB_THUMBPOSITION && pos != y) {
            y = pos;
            moved = true;
        }
        if (h == SB_THUMBPOSITION && pos != x) {
            x = pos;
            moved = true;
        }
        // Recorded even when the position stays the same, while the result is true only for a real
        // move.
        codes.push_back(code);
        return moved;
    }
    void OnPaint(CDC& dc) override
    {
        dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_WINDOW));
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc.DrawText(m_name, GetClientRect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    int x = 0, y = 0;
    std::vector<unsigned> codes;

private:
    QString m_name;
};

// Parent window and both hooks in one object. The 18 is the size the hook asks for, which the
// tests set against the system's own.
struct Frame : CodeParent, CSplitterWndEx::IRecalcLayoutHook, CSplitterWndEx::IDoubleClickHook {
    void OnRecalcLayout(CSplitterWndEx*) override { ++layouts; }
    int GetHorzScrollHeight() override { return 18; }
    int GetVertScrollWidth() override { return 18; }
    void OnSplitterDblClk(int hit) override { hits.push_back(hit); }
    int layouts = 0;
    std::vector<int> hits;
};

// A system whose scroll bars have a given width.
class SizedSplitter : public CSplitterWndEx {
public:
    // The frame serves as both hooks. While the base constructor runs, m_system is not yet set and
    // the overrides below are not in effect, so the sizes count only from later calls on.
    SizedSplitter(Frame* f, int system) : CSplitterWndEx(f, f), m_system(system) {}
    int SystemVScrollWidth() const override { return m_system; }
    int SystemHScrollHeight() const override { return m_system; }

private:
    int m_system;
};

struct SplitterFixture : ::testing::Test {
    void SetUp() override
    {
        frame.setGeometry(0, 0, 420, 300);
        frame.ShowActive();
    }
    SizedSplitter* Make(int system)
    {
        auto* s = new SizedSplitter(&frame, system);
        s->CreateStatic(&frame, 3, 2, SPLS_HSCROLL | SPLS_VSCROLL);
        s->setGeometry(0, 0, 420, 300);
        // Only the first two rows and the first column get a size; the last row and column take
        // what is left.
        s->SetRowInfo(0, 30, 10);
        s->SetRowInfo(1, 120, 10);
        s->SetColumnInfo(0, 120, 10);
        const char* names[3][2] = {{"ruler", "time ruler"}, {"tracks", "clips"}, {"buses", "bus clips"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                s->SetPane(r, c, new Pane(QString::fromLatin1(names[r][c])));
        // Row and column sizes take effect only here, so this must follow the SetRowInfo,
        // SetColumnInfo and SetPane calls.
        s->RecalcLayout();
        return s;
    }
    // The cast is unchecked and holds because Make fills all six cells with a Pane.
    Pane* At(CSplitterWndEx* s, int r, int c) { return static_cast<Pane*>(s->GetPane(r, c)); }
    Frame frame;
};

TEST_F(SplitterFixture, TheHookOrTheSystemDecidesTheScrollBarRoom)
{
    // The larger size wins: against the hook's 18, a system size of 16 gives 18 and one of 20
    // gives 20.
    for (auto [system, expected] : {std::pair{16, 18}, std::pair{20, 20}}) {
        SizedSplitter* s = Make(system);
        EXPECT_EQ(s->GetVertScrollWidth(), expected);
        EXPECT_EQ(s->GetHorzScrollHeight(), expected);
        const CRect inside = s->GetInsideRect();
        // The border, then the bar's room less the one pixel the pane border shares.
        EXPECT_EQ(420 - CSplitterWnd::kBorder - inside.right, expected - 1);
        EXPECT_EQ(300 - CSplitterWnd::kBorder - inside.bottom, expected - 1);
        EXPECT_GT(frame.layouts, 0);
        // Asks whether the bar would show if the splitter did, so the result does not depend on
        // the splitter being on screen.
        EXPECT_TRUE(s->GetVScrollBar(1)->isVisibleTo(s));
        EXPECT_EQ(::GetDlgCtrlID(s->GetVScrollBar(2)), 59922);
        EXPECT_EQ(::GetDlgCtrlID(s->GetHScrollBar(1)), 59905);
        // Removed before the next turn, so that two splitters never share the frame.
        delete s;
    }
}

TEST_F(SplitterFixture, TheFirstRowDividerCannotBeDraggedTheOthersCan)
{
    SizedSplitter* s = Make(16);
    const CRect inside = s->GetInsideRect();
    // Dividers are 7 pixels thick, and the 2 aims inside them. With rows of 30 and 120 the points
    // are 32 and 30 + 7 + 120 + 2 = 159 below the inside top.
    const int firstDivider = inside.top + s->GetRowSize(0) + 2;
    const int secondDivider = inside.top + s->GetRowSize(0) + 7 + s->GetRowSize(1) + 2;
    const int colDivider = inside.left + s->GetColumnSize(0) + 2;
    EXPECT_EQ(s->HitTest(QPoint(300, firstDivider)), CSplitterWnd::noHit);
    EXPECT_EQ(s->HitTest(QPoint(colDivider, firstDivider)), CSplitterWnd::noHit);  // the first intersection
    // The v stands for the direction of the drag, so these codes belong to row dividers and the h
    // codes to column dividers. The 1 added selects the second row divider.
    EXPECT_EQ(s->HitTest(QPoint(300, secondDivider)), CSplitterWnd::vSplitterBar1 + 1);
    EXPECT_EQ(s->HitTest(QPoint(colDivider, 100)), CSplitterWnd::hSplitterBar1);
    // Intersections are numbered row by row with 15 to a row, so row divider 1 and column divider
    // 0 give 1 * 15 + 0.
    EXPECT_EQ(s->HitTest(QPoint(colDivider, secondDivider)), CSplitterWnd::splitterIntersection1 + 15);

    Move(s, QPoint(300, firstDivider), Qt::NoButton);
    EXPECT_EQ(s->cursor().shape(), Qt::ArrowCursor);
    // Had this drag moved the divider, the second position computed above would no longer be right
    // either.
    Press(s, QPoint(300, firstDivider));
    Move(s, QPoint(300, firstDivider + 40));
    Release(s, QPoint(300, firstDivider + 40));
    EXPECT_EQ(s->GetRowSize(0), 30);

    Move(s, QPoint(300, secondDivider), Qt::NoButton);
    EXPECT_EQ(s->cursor().shape(), Qt::SplitVCursor);
    Press(s, QPoint(300, secondDivider));
    Move(s, QPoint(300, secondDivider - 40));
    // Press and release use the same offset inside the divider, so the row shrinks by exactly the
    // mouse's way: 120 - 40 = 80.
    Release(s, QPoint(300, secondDivider - 40));
    EXPECT_EQ(s->GetRowSize(1), 80);
}

TEST_F(SplitterFixture, AVerticalSyncMovesTheRowAndLeavesTheOthers)
{
    SizedSplitter* s = Make(16);
    // The horizontal code comes first, then the vertical; -1 leaves a direction alone and arrives
    // in the panes as 0xFF.
    EXPECT_TRUE(s->SyncScroll(At(s, 0, 1), -1, SB_THUMBPOSITION, 240, true));
    EXPECT_EQ(At(s, 0, 1)->y, 240);
    EXPECT_EQ(At(s, 0, 0)->y, 240);
    EXPECT_EQ(At(s, 1, 0)->y, 0);
    EXPECT_EQ(At(s, 1, 1)->y, 0);
    // Exactly one code: the pane that started the scroll gets it through the same call as its
    // neighbour, and not twice.
    EXPECT_EQ(At(s, 0, 1)->codes, std::vector<unsigned>{(SB_THUMBPOSITION << 8) | 0xFF});
    EXPECT_EQ(At(s, 0, 0)->codes, std::vector<unsigned>{(SB_THUMBPOSITION << 8) | 0xFF});
    EXPECT_TRUE(At(s, 1, 1)->codes.empty());

    // Horizontal: the column follows.
    EXPECT_TRUE(s->SyncScroll(At(s, 2, 1), SB_THUMBPOSITION, -1, 96, true));
    EXPECT_EQ(At(s, 0, 1)->x, 96);
    EXPECT_EQ(At(s, 1, 1)->x, 96);
    EXPECT_EQ(At(s, 1, 0)->x, 0);

    // A window that is not one of the panes is refused, just as null is.
    CodeParent stranger;
    EXPECT_FALSE(s->SyncScroll(&stranger, -1, SB_THUMBPOSITION, 10, true));
    EXPECT_FALSE(s->SyncScroll(nullptr, -1, SB_THUMBPOSITION, 10, true));
}

TEST_F(SplitterFixture, DoubleClicksOnDividersReachTheHook)
{
    SizedSplitter* s = Make(16);
    const CRect inside = s->GetInsideRect();
    const int colDivider = inside.left + s->GetColumnSize(0) + 2;
    const int firstDivider = inside.top + s->GetRowSize(0) + 2;
    DoubleClick(s, QPoint(colDivider, 100));
    // The fixed divider counts as no hit, yet the hook is still told about the double-click.
    DoubleClick(s, QPoint(300, firstDivider));
    // Must stop the test on a mismatch, because the next lines index the list.
    ASSERT_EQ(frame.hits.size(), 2u);
    EXPECT_EQ(frame.hits[0], CSplitterWnd::hSplitterBar1);
    EXPECT_EQ(frame.hits[1], CSplitterWnd::noHit);

    s->grab().save(GalleryPath(QStringLiteral("splitter.png")));
}

}  // namespace
