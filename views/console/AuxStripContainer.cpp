/*
 * Holds the aux strips in list order as child widgets and passes on to them what the console asks:
 * hints, play start and stop, the track number, sections, snapshots. Strips have to be added
 * before CreateControls, which builds them once, gives them all the widest one's width and works
 * out the preferred height. MoveTo then stacks them again into columns for the current height
 * through LayOutColumns, and the module's width follows the resulting extent.
 */
#include "views/console/AuxStripContainer.h"

#include "console/AuxCustomNames.h"
#include "editing/Hints.h"
#include "views/console/AuxStrip.h"
#include "views/console/ConsoleView.h"

#include <algorithm>
#include <cstring>

CAuxStripContainer::CAuxStripContainer(CConsoleView* view) : CStrip(view, kAuxContainer) {}

CAuxStripContainer::~CAuxStripContainer()
{
    // The strips are deleted here, while the container is still whole. A child widget detaches
    // itself from its parent as it dies, so Qt does not delete it a second time.
    m_strips.clear();
}

void CAuxStripContainer::AddStrip(std::unique_ptr<CAuxStrip> strip)
{
    if (!strip)
        return;
    strip->setParent(this);
    strip->SetContainer(this);
    m_strips.push_back(std::move(strip));
}

CAuxStrip* CAuxStripContainer::GetNextStrip(const CAuxStrip* strip) const
{
    // The bound is i + 1 < size() because the size is unsigned: size() - 1 would wrap around on an
    // empty list. The last strip and an unknown one both give null.
    for (size_t i = 0; i + 1 < m_strips.size(); ++i)
        if (m_strips[i].get() == strip)
            return m_strips[i + 1].get();
    return nullptr;
}

CAuxStrip* CAuxStripContainer::GetPreviousStrip(const CAuxStrip* strip) const
{
    for (size_t i = 1; i < m_strips.size(); ++i)
        if (m_strips[i].get() == strip)
            return m_strips[i - 1].get();
    return nullptr;
}

CConsoleControl* CAuxStripContainer::FindControl(int controlId, int bus) const
{
    for (const auto& s : m_strips)
        if (s->GetBus() == bus)
            return s->GetControl(controlId);
    return nullptr;
}

size_t CAuxStripContainer::WriteCustomNames(unsigned char* buffer) const
{
    // A caller can pass null to learn the size, then call again with a buffer that holds at least
    // that many bytes.
    std::vector<std::string> names;
    for (const auto& s : m_strips)
        names.push_back(s->GetName().toStdString());
    const std::vector<uint8_t> data = WriteAuxCustomNames(names);
    if (buffer && !data.empty())
        std::memcpy(buffer, data.data(), data.size());
    return data.size();
}

bool CAuxStripContainer::CreateControls(bool /*withName*/)
{
    if (!CStrip::CreateControls(false))
        return false;
    // Later calls keep the strips as first built and placed.
    if (m_built)
        return true;
    m_built = true;
    int widest = 0, tallest = 0, total = 0;
    for (const auto& s : m_strips) {
        s->setGeometry(2, 0, s->GetStripWidth(), 200);
        if (!s->CreateControls(true))
            return false;
        // setParent in AddStrip left the widget hidden, so it has to be shown explicitly.
        s->show();
        widest = std::max(widest, s->GetStripRect().Width());
        tallest = std::max(tallest, s->GetStripRect().Height());
        total += s->GetStripRect().Height();
    }
    int y = 0;
    for (const auto& s : m_strips) {
        s->setGeometry(2, y, widest, s->GetStripRect().Height());
        s->MoveTo(0, y, true);
        y += tallest;
    }
    m_extent = QSize(widest, total);
    m_preferredHeight = total;
    m_rect = CRect(0, 0, widest + 5, total);
    m_width = widest + 5;
    return true;
}

void CAuxStripContainer::LayOutColumns(int height)
{
    int x = 2, y = 0, lastX = 2, lastWidth = 0, extentHeight = 0, columnHeight = 0;
    bool endedEarly = false;
    for (const auto& s : m_strips) {
        const int w = s->width(), h = s->GetStripRect().Height();
        // Three strips 60 wide and 100 high within a height of 250 land at (2,0), (2,100) and
        // (62,0), and the extent is 62 + 60 + 3 = 125 by 200. The y > 0 test keeps a strip taller
        // than the height at the top of its column instead of leaving an empty column before it.
        if (y > 0 && y + h > height) {
            // A new column at the top, right of this one.
            extentHeight = columnHeight;
            endedEarly = true;
            x += w;
            y = 0;
            columnHeight = 0;
        }
        s->setGeometry(x, y, w, h);
        s->MoveTo(0, y, false);
        lastX = x;
        lastWidth = w;
        y += h;
        columnHeight = y;
    }
    if (!endedEarly)
        extentHeight = columnHeight;
    m_extent = QSize(lastX + lastWidth + 3, extentHeight);
}

void CAuxStripContainer::MoveTo(int x, int y, bool relayout)
{
    CStrip::MoveTo(x, y, relayout);
    LayOutColumns(height());
    // The columns decide the width, the widget the height; at least 1 keeps the rectangle from
    // being empty.
    m_rect = CRect(m_rect.left, m_rect.top, m_rect.left + m_extent.width(), m_rect.top + std::max(height(), 1));
    m_width = m_extent.width();
}

void CAuxStripContainer::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    for (const auto& s : m_strips)
        s->OnUpdate(sender, hint, arg);
    if (hint == hintAudioData)
        update();
}

void CAuxStripContainer::SetTrack(int trackNumber)
{
    m_trackNumber = trackNumber;
    for (const auto& s : m_strips)
        s->SetTrack(trackNumber);
}

void CAuxStripContainer::OnPlayStart()
{
    for (const auto& s : m_strips)
        s->OnPlayStart();
}

void CAuxStripContainer::OnPlayStop()
{
    for (const auto& s : m_strips)
        s->OnPlayStop();
}

bool CAuxStripContainer::ShowSection(int section, int mode)
{
    bool any = false;
    // |= does not short-circuit, so the strips after the first that answers true are still called.
    for (const auto& s : m_strips)
        any |= s->ShowSection(section, mode);
    return any;
}

void CAuxStripContainer::EnterFocus(bool forward)
{
    if (m_strips.empty())
        return;
    // Moving backward enters at the last strip, so focus passes through the strips in reverse.
    if (forward)
        m_strips.front()->EnterFocus(true);
    else
        m_strips.back()->EnterFocus(false);
}

bool CAuxStripContainer::CollectClipsAt(int time, CSet<CStream*>* clips)
{
    bool any = false;
    for (const auto& s : m_strips)
        any |= s->CollectClipsAt(time, clips);
    return any;
}

void CAuxStripContainer::TakeSnapshot(CDuperSwapper* swapper, CSelection* selection, int time, CSet<CStream*>* copies)
{
    for (const auto& s : m_strips)
        s->TakeSnapshot(swapper, selection, time, copies);
}

void CAuxStripContainer::ChaseAutomation(int32_t time, bool /*force*/)
{
    for (const auto& s : m_strips)
        s->ChaseAutomation(time, false);
}

void CAuxStripContainer::ListRecordableControls(std::vector<CConsoleControl*>& out)
{
    for (const auto& s : m_strips)
        s->ListRecordableControls(out);
}

void CAuxStripContainer::ListControls(std::vector<CConsoleControl*>& out)
{
    ListRecordableControls(out);
}

void CAuxStripContainer::SetFollowAutomationAll(bool on)
{
    SetFollowAutomation(on);
    for (const auto& s : m_strips)
        s->SetFollowAutomation(on);
}
