// What the panel's undo actions keep: the identifiers of a selection, a panel image of widgets
// with their identifiers and parents, and the old and new geometry of the clusters that grew to
// fit their children. Widgets are named by identifier, so the records stay valid while widgets
// are deleted and made again.
#pragma once

#include "panels/model/PanelHooks.h"
#include "panels/model/SharedBitmap.h"

#include <utility>

#include <cstdint>
#include <vector>

class CPanel;
class CWidget;

class CUndoSelection {
public:
    explicit CUndoSelection(CPanel* panel) : m_panel(panel) {}
    bool Capture();
    // Selects the widgets that still exist.
    bool Restore();
    int GetCount() const { return int(m_ids.size()); }
    CWidget* GetWidget(int index) const;

private:
    CPanel* m_panel;
    std::vector<uint32_t> m_ids;
};

class CUndoWidgetImages {
public:
    explicit CUndoWidgetImages(CPanel* panel) : m_panel(panel) {}
    // The selection as a panel image with every widget's identifier and each top widget's
    // parent; false (no image) when the write fails.
    bool Save();
    // The widgets again, under their old parents and with their old identifiers, selected; a
    // root image goes into the root. False without an image.
    bool Restore();
    bool HasImage() const { return m_hasImage; }
    const std::vector<uint8_t>& GetImage() const { return m_image; }
    const std::vector<uint32_t>& GetIds() const { return m_ids; }
    const std::vector<uint32_t>& GetParentIds() const { return m_parents; }
    int GetPictureCount() const { return int(m_pictures.size()); }

private:
    CPanel* m_panel;
    std::vector<uint32_t> m_ids;
    std::vector<uint32_t> m_parents;
    std::vector<uint8_t> m_image;
    // Where each top widget stood among its parent's children (identifier, index): the z-order
    // is part of the panel, and a read appends.
    std::vector<std::pair<uint32_t, int>> m_positions;
    void PutBack();
    // The image's pictures, shared with the widgets rather than copied into the image.
    std::vector<std::pair<int32_t, CSharedBitmap>> m_pictures;
    bool m_hasImage = false;
};

// Installed as the panel's geometry recorder around an edit, it notes every cluster a fit
// grew: one record holds the whole chain up to the root.
class CUndoNormalizeParent : public IPanelGeometryRecorder {
public:
    struct SClusterInfo {
        uint32_t id;
        int32_t oldX, oldY, oldWidth, oldHeight;
        int32_t newX, newY, newWidth, newHeight;
    };
    explicit CUndoNormalizeParent(CPanel* panel) : m_panel(panel) {}
    void RecordOld(CWidget* cluster);
    void RecordNew(CWidget* cluster);
    // Each cluster back to its old place and size; the area it had grown to is repainted.
    bool Undo() { return Place(true); }
    bool Redo() { return Place(false); }
    const std::vector<SClusterInfo>& GetItems() const { return m_items; }

    void RecordOldGeometry(CWidget* widget) override { RecordOld(widget); }
    void RecordNewGeometry(CWidget* widget) override { RecordNew(widget); }

private:
    bool Place(bool old);

    CPanel* m_panel;
    std::vector<SClusterInfo> m_items;
};
