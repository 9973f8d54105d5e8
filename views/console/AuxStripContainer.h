// The console module that holds the aux strips: "Aux Buses", its strips stacked in columns as
// the console's height allows, forwarding what the console asks of a strip to each of them.
#pragma once

#include "views/console/Strip.h"

#include <memory>
#include <vector>

class CAuxStrip;

class CAuxStripContainer : public CStrip {
public:
    explicit CAuxStripContainer(CConsoleView* view);
    ~CAuxStripContainer() override;

    // Null is ignored; the container owns the strip.
    void AddStrip(std::unique_ptr<CAuxStrip> strip);
    int GetAuxCount() const { return static_cast<int>(m_strips.size()); }
    CAuxStrip* GetAux(int index) const { return m_strips[static_cast<size_t>(index)].get(); }
    QSize GetExtent() const { return m_extent; }
    // The height of all strips in one column.
    int GetPreferredHeight() const { return m_preferredHeight; }
    CAuxStrip* GetNextStrip(const CAuxStrip* strip) const;
    CAuxStrip* GetPreviousStrip(const CAuxStrip* strip) const;
    CConsoleControl* FindControl(int controlId, int bus) const;
    // The "Aux Bus Custom Names" data: each strip's name as a 4-byte length and its bytes, in
    // list order; its size, written only where buffer is not null.
    size_t WriteCustomNames(unsigned char* buffer) const;
    // Lays the strips out in columns within the height; the extent follows.
    void LayOutColumns(int height);

    bool CreateControls(bool withName) override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    bool OnCommand(int, int, QWidget*) override { return false; }
    void SetTrack(int trackNumber) override;
    void OnPlayStart() override;
    void OnPlayStop() override;
    void MoveTo(int x, int y, bool relayout) override;
    bool ShowSection(int section, int mode) override;
    CConsoleControl* GetControl(int) override { return nullptr; }
    void EnterFocus(bool forward) override;
    void OnRemoteValue(CConsoleControl*, float, bool) override {}
    bool CollectClipsAt(int time, CSet<CStream*>* clips) override;
    void TakeSnapshot(CDuperSwapper* swapper, CSelection* selection, int time, CSet<CStream*>* copies) override;
    void ChaseAutomation(int32_t time, bool force) override;
    void ListRecordableControls(std::vector<CConsoleControl*>& out) override;
    void ListControls(std::vector<CConsoleControl*>& out) override;
    int GetNameHeight() override { return 0; }
    void SetFollowAutomationAll(bool on);

private:
    std::vector<std::unique_ptr<CAuxStrip>> m_strips;
    bool m_built = false;
    QSize m_extent;
    int m_preferredHeight = 0;
};
