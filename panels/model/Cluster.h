// The widget that holds other widgets: every panel's root, and the strips and sections users
// group widgets into. Its children are in z-order (the first on top); it moves them with it,
// grows to enclose them and routes hit tests and searches through them.
#pragma once

#include "QRVUtil/WArray.h"
#include "panels/model/Widget.h"

#include <vector>

class CWCluster : public CWidget {
public:
    CWCluster(CPanel* panel, CWCluster* parent);
    ~CWCluster() override;

    int Validate() override;
    CWidget* Clone(CWCluster* parent) override;
    int GetChildCount() const override { return m_children.GetCount(); }
    void UpdateFromTrack(int track) override;
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    CWidget* FirstOf(CWidget* a, CWidget* b) override;
    void SetShown(bool parentShown) override;
    bool GetBounds(SPanelRect* rect) const override;
    CWidget* HitTest(int32_t x, int32_t y) override;
    CWidget* HitTestCluster(int32_t x, int32_t y, bool skipSelected) override;
    bool HasValueDependent() const override { return GetValueDependent() != nullptr; }
    int RefreshActive() override;
    CWidget* FindById(uint32_t id) override;
    void CollectIds() override;
    void ResolveRings() override;

    CWidget* GetChild(int index) const { return index >= 0 && index < m_children.GetCount() ? m_children[index] : nullptr; }
    // Used by CWidget::SetParent; each refreshes the panel's active states outside an update
    // bracket. Null is ignored.
    void AddChild(CWidget* widget);
    void RemoveChild(CWidget* widget);
    void DeleteChildren();
    int BringChildToTop(CWidget* child);
    int SendChildToBottom(CWidget* child);
    // Moves a to just before b; 1 when a is b.
    int PlaceBefore(CWidget* a, CWidget* b);
    // Grows the cluster (never shrinking) to enclose its children with margins of 0..12 pixels,
    // then lets its parent fit around it.
    void FitToChildren(CWidget* child, bool invalidateOnly);
    // The rectangles of the shown children above child here and in every enclosing cluster:
    // what a control must not paint over when it repaints a value change.
    void ExcludeCoveringChildren(CWidget* child, std::vector<SPanelRect>& covering) const;

    // While set, placing a cluster does not move its children (the window's keyboard moves).
    static void SetChildMoveSwitch(bool on);
    static bool GetChildMoveSwitch();

private:
    void RefreshIfOutsideBracket();

    CWArray<CWidget*> m_children;
};
