// A document's hints reach its views, and a window of the song that holds no view repaints whole.
#include "support/AppViewFixture.h"

#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "views/base/View.h"
#include "views/track/TrackViewFactory.h"

#include <QLabel>
#include <QMdiArea>
#include <QPaintEvent>
#include <QVBoxLayout>

namespace {

// A window's contents that keep the area of every paint they get.
class CPaintedArea : public QWidget {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* e) override { painted += e->region(); }
};

// A view that counts the hints it hears.
class CHintCounter : public CView {
public:
    using CView::CView;
    void OnUpdate(CView*, int hint, intptr_t) override { hints.push_back(hint); }
    std::vector<int> hints;
};

class DocViewListTest : public AppViewFixture {
protected:
    void RegisterFactories() override { RegisterTrackViewFactory(); }

    // A window of the song around contents, in the main window's area, beside the others (each
    // wholly in sight, so that what it paints is not cut by another).
    CChildFrame* AddWindow(CPaintedArea* contents, int index)
    {
        auto* frame = new CChildFrame(doc, contents);
        GetAppMdiArea()->addSubWindow(frame);
        frame->show();
        frame->showNormal();
        frame->setGeometry(index * 250, 300, 240, 200);
        return frame;
    }
};

// Windows with and without views, the views deep inside or right under the contents: at each hint
// (the Now hint of playback among them) every view hears it, a window without views repaints
// whole, and a window with views is left to them.
TEST_F(DocViewListTest, AHintReachesTheViewsAndRepaintsWholeOnlyAWindowWithoutViews)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    struct Window {
        const char* what;
        int viewDepth;  // 0: no view; 1: a view among the contents' children; 2: inside a child of them
    };
    const Window windows[] = {{"no view", 0}, {"a view", 1}, {"a view inside a panel", 2}};
    std::vector<CChildFrame*> frames;
    std::vector<CPaintedArea*> contents;
    std::vector<CHintCounter*> views;
    for (const Window& w : windows) {
        auto* area = new CPaintedArea;
        auto* layout = new QVBoxLayout(area);
        layout->addWidget(new QLabel(QStringLiteral("a label")));
        CHintCounter* view = nullptr;
        if (w.viewDepth == 1) {
            view = new CHintCounter(doc, area);
            layout->addWidget(view);
        } else if (w.viewDepth == 2) {
            auto* panel = new QWidget(area);
            auto* inner = new QVBoxLayout(panel);
            view = new CHintCounter(doc, panel);
            inner->addWidget(view);
            layout->addWidget(panel);
        }
        frames.push_back(AddWindow(area, int(frames.size())));
        contents.push_back(area);
        views.push_back(view);
    }
    QApplication::processEvents();
    for (const int hint : {12, 0}) {
        SCOPED_TRACE(hint);
        for (CPaintedArea* area : contents)
            area->painted = QRegion();
        doc->NotifyViews(nullptr, hint, 0);
        QApplication::processEvents();
        for (size_t i = 0; i < std::size(windows); ++i) {
            SCOPED_TRACE(windows[i].what);
            const bool whole = (QRegion(contents[i]->rect()) - contents[i]->painted).isEmpty();
            EXPECT_EQ(whole, windows[i].viewDepth == 0);
            if (views[i]) {
                ASSERT_FALSE(views[i]->hints.empty());
                EXPECT_EQ(views[i]->hints.back(), hint);
            }
        }
    }
    for (CChildFrame* frame : frames)
        delete frame;
}

} // namespace
