// The undoable design changes of a panel, one kind per change. An action is made just before its
// change (it captures the state before), the panel makes the change, and completing the action
// captures the state after; the panel's undo history then owns it. Actions name widgets by
// identifier, never by pointer, so they stay valid while widgets are deleted and made again.
#pragma once

#include "panels/model/PanelUndo.h"
#include "panels/model/SharedBitmap.h"

#include <cstdint>
#include <optional>
#include <vector>

class CPanel;
class CWidget;

// Names shown in the Undo menu and the history (string ids).
enum : int {
    kStrUndoInsert = 29239,
    kStrUndoDelete,
    kStrUndoCut,
    kStrUndoPaste,
    kStrUndoDragMove,
    kStrUndoDragCopy,
    kStrUndoDragSize,
    kStrUndoEditProperties,
    kStrUndoForegroundBitmap,
    kStrUndoBackgroundBitmap,
    kStrUndoForegroundColor,
    kStrUndoBackgroundColor,
};

class CPanelUndoAction {
public:
    // Takes the panel's modified and customized marks as both the before and the after values.
    explicit CPanelUndoAction(CPanel* panel);
    virtual ~CPanelUndoAction();
    CPanelUndoAction(const CPanelUndoAction&) = delete;
    CPanelUndoAction& operator=(const CPanelUndoAction&) = delete;

    virtual const char* GetName() const = 0;
    // Every kind can, as long as it has a panel.
    virtual bool CanUndo() { return m_panel != nullptr; }
    virtual bool CanRedo() { return m_panel != nullptr; }
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;

    // The change is made: the kind captures what it needs after it, the marks are taken again,
    // and the recording of grown clusters ends.
    void Complete();
    CPanel* GetPanel() const { return m_panel; }

protected:
    virtual void OnComplete() {}
    // The panel's marks as they were before the change, or after it.
    void RestoreBefore();
    void RestoreAfter();
    // From here until completion every cluster that grows around its children is noted.
    void StartNormalizeRecording();
    const char* Name(int id) const;

    CPanel* m_panel;
    CUndoNormalizeParent m_normalize;

private:
    void StopNormalizeRecording();
    bool m_modifiedBefore = false, m_modifiedAfter = false;
    bool m_customizedBefore = false, m_customizedAfter = false;
};

// A new widget (Insert), pasted widgets (Paste) or drag-copied ones: the selection after names
// them.
class CPanelUndoInsert : public CPanelUndoAction {
public:
    explicit CPanelUndoInsert(CPanel* panel, int nameId = kStrUndoInsert);
    const char* GetName() const override { return Name(m_nameId); }
    bool Undo() override;
    bool Redo() override;

protected:
    void OnComplete() override;

private:
    int m_nameId;
    CUndoWidgetImages m_images;
    CUndoSelection m_before, m_after;
};

class CPanelUndoPaste : public CPanelUndoInsert {
public:
    explicit CPanelUndoPaste(CPanel* panel) : CPanelUndoInsert(panel, kStrUndoPaste) {}
};

// The selection deleted (Delete) or cut to the clipboard (Cut).
class CPanelUndoDelete : public CPanelUndoAction {
public:
    explicit CPanelUndoDelete(CPanel* panel, int nameId = kStrUndoDelete);
    const char* GetName() const override { return Name(m_nameId); }
    bool Undo() override;
    bool Redo() override;

private:
    int m_nameId;
    CUndoWidgetImages m_images;
    CUndoSelection m_selection;
};

class CPanelUndoCut : public CPanelUndoDelete {
public:
    explicit CPanelUndoCut(CPanel* panel) : CPanelUndoDelete(panel, kStrUndoCut) {}
};

class CPanelUndoDragMove : public CPanelUndoAction {
public:
    CPanelUndoDragMove(CPanel* panel, int32_t dx, int32_t dy);
    const char* GetName() const override { return Name(kStrUndoDragMove); }
    bool Undo() override;
    bool Redo() override;

private:
    int32_t m_dx, m_dy;
    CUndoWidgetImages m_images;
    CUndoSelection m_selection;
};

// A drag copy leaves copies under the originals' identifiers at the old place and moves the
// originals, with new identifiers: the selection after names the moved ones, which undo and redo
// take away and bring back as an insertion's.
class CPanelUndoDragCopy : public CPanelUndoInsert {
public:
    CPanelUndoDragCopy(CPanel* panel, int32_t dx, int32_t dy)
        : CPanelUndoInsert(panel, kStrUndoDragCopy), m_dx(dx), m_dy(dy)
    {
    }
    int32_t GetDx() const { return m_dx; }
    int32_t GetDy() const { return m_dy; }

private:
    int32_t m_dx, m_dy;
};

class CPanelUndoDragSize : public CPanelUndoAction {
public:
    CPanelUndoDragSize(CPanel* panel, int32_t dx, int32_t dy, int32_t dwidth, int32_t dheight);
    const char* GetName() const override { return Name(kStrUndoDragSize); }
    bool Undo() override;
    bool Redo() override;

private:
    int32_t m_dx, m_dy, m_dwidth, m_dheight;
    CUndoSelection m_selection;
};

// One widget's properties edited: the construction selects it alone; completion gives back the
// selection it found.
class CPanelUndoEditProperties : public CPanelUndoAction {
public:
    CPanelUndoEditProperties(CPanel* panel, CWidget* widget);
    const char* GetName() const override { return Name(kStrUndoEditProperties); }
    bool Undo() override;
    bool Redo() override;

protected:
    void OnComplete() override;

private:
    bool Replace(CUndoWidgetImages& images, bool undo);
    CUndoWidgetImages m_before, m_after;
    CUndoSelection m_outer, m_edited;
};

// A picture set on every selected widget; without a new one each goes back to its kind's own.
class CPanelUndoBitmap : public CPanelUndoAction {
public:
    CPanelUndoBitmap(CPanel* panel, const CSharedBitmap* image, bool foreground);
    const char* GetName() const override
    {
        return Name(m_foreground ? kStrUndoForegroundBitmap : kStrUndoBackgroundBitmap);
    }
    bool Undo() override;
    bool Redo() override;

private:
    bool m_foreground;
    CUndoSelection m_selection;
    std::optional<CSharedBitmap> m_image;
    // One per selected widget in selection order; none where the widget showed no picture.
    std::vector<std::optional<CSharedBitmap>> m_previous;
};

class CPanelUndoForegroundBitmap : public CPanelUndoBitmap {
public:
    CPanelUndoForegroundBitmap(CPanel* panel, const CSharedBitmap* image) : CPanelUndoBitmap(panel, image, true) {}
};

class CPanelUndoBackgroundBitmap : public CPanelUndoBitmap {
public:
    CPanelUndoBackgroundBitmap(CPanel* panel, const CSharedBitmap* image) : CPanelUndoBitmap(panel, image, false) {}
};

// A colour (COLORREF) set on every selected widget.
class CPanelUndoColor : public CPanelUndoAction {
public:
    CPanelUndoColor(CPanel* panel, uint32_t color, bool foreground);
    const char* GetName() const override
    {
        return Name(m_foreground ? kStrUndoForegroundColor : kStrUndoBackgroundColor);
    }
    bool Undo() override;
    bool Redo() override;

private:
    void Apply(CWidget* widget, uint32_t color);
    bool m_foreground;
    CUndoSelection m_selection;
    uint32_t m_color;
    std::vector<uint32_t> m_previous;
};

class CPanelUndoForegroundColor : public CPanelUndoColor {
public:
    CPanelUndoForegroundColor(CPanel* panel, uint32_t color) : CPanelUndoColor(panel, color, true) {}
};

class CPanelUndoBackgroundColor : public CPanelUndoColor {
public:
    CPanelUndoBackgroundColor(CPanel* panel, uint32_t color) : CPanelUndoColor(panel, color, false) {}
};
