// A kind of view for the shell's tests: its state is the frame's placement followed by a few
// bytes of its own, and its factory can be told to refuse layouts or to stay open with its song.
#pragma once

#include "views/base/AppView.h"
#include "views/base/AppViewFactory.h"
#include "views/base/View.h"
#include "platform/sys/File.h"

#include <QPainter>

#include <set>
#include <utility>

#include <cstring>
#include <string>
#include <vector>

class CTestViewFactory;

class CTestView : public CView, public CAppView {
public:
    CTestView(CTunemillDoc* doc, CTestViewFactory* factory);

    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override;
    void GetFrameTitle(std::string& title) override;
    bool ClosesWithDocument() override;
    bool SaveState(CFile& file) override
    {
        if (!WritePlacement(file))
            return false;
        const uint32_t n = uint32_t(own.size());
        file.Write(&n, 4);
        file.Write(own.data(), n);
        return true;
    }
    bool LoadState(CFile& file, const GUID&, uint32_t size, bool) override
    {
        SWindowPlacement wp;
        uint32_t n = 0;
        if (size < 48 || !ReadPlacement(file, size, wp) || file.Read(&n, 4) != 4 || n != size - 48)
            return false;
        own.resize(n);
        if (file.Read(own.data(), n) != n)
            return false;
        RestorePlacement(wp);
        return true;
    }

    // Sizes its frame as the views that know their size do, after the area placed it.
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override
    {
        hints.push_back({hint, arg});
        CView::OnUpdate(sender, hint, arg);
    }
    bool GetTracks(int, std::set<CTrack*>& tracks) override
    {
        for (CTrack* t : shows)
            tracks.insert(t);
        return !shows.empty();
    }

    std::string own = "state";
    std::vector<std::pair<int, intptr_t>> hints;
    std::vector<CTrack*> shows;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(250, 250, 240));
        p.drawText(rect().adjusted(6, 6, -6, -6), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(own));
    }

private:
    CTestViewFactory* m_factory;
};

class CTestViewFactory : public CAppViewFactory {
public:
    CTestViewFactory(int key, const GUID& guid) : key(key), guid(guid) {}

    void GetGuid(GUID& out) override { out = guid; }
    CView* CreateViewObject(CTunemillDoc* doc) override
    {
        ++made;
        return new CTestView(doc, this);
    }
    bool ShouldCreate(int mode) override { return createAlways || CAppViewFactory::ShouldCreate(mode); }

    int key;
    GUID guid;
    bool closesWithDocument = true;
    bool createAlways = false;
    int made = 0;
    // The frame size a new view gives itself; none: the size the area gave it.
    QSize frameSize;
};

inline CTestView::CTestView(CTunemillDoc* doc, CTestViewFactory* factory) : CView(doc), m_factory(factory)
{
    resize(240, 120);
}
inline void CTestView::OnInitialUpdate()
{
    if (m_factory->frameSize.isValid())
        if (QWidget* frame = GetChildFrame())
            frame->resize(m_factory->frameSize);
}
inline CAppViewFactory* CTestView::GetFactory() { return m_factory; }
inline int CTestView::GetViewCommandId() { return m_factory->key; }
inline void CTestView::GetFrameTitle(std::string& title) { title += " - Test " + std::to_string(m_factory->key); }
inline bool CTestView::ClosesWithDocument() { return m_factory->closesWithDocument; }
