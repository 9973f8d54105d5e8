/*
 * Turns panel edits into undo actions. An action is built before its edit, so that its constructor
 * can capture the old state, and Complete is called after it to take the new marks and whatever
 * OnComplete adds. Insert, drag and property actions also install m_normalize as the panel's
 * geometry recorder for that span, so that clusters grown by the edit can be set back. Steps that
 * act on existing widgets first restore the selection they need, found by identifier. Undo and
 * Redo finish with the modified and customized marks, because the steps before may change them.
 */
#include "panels/model/PanelUndoActions.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/model/Panel.h"
#include "panels/model/Widget.h"
#include "panels/model/WidgetCtl.h"

CPanelUndoAction::CPanelUndoAction(CPanel* panel) : m_panel(panel), m_normalize(panel)
{
    if (m_panel) {
        // Both pairs start equal, so an action that is never completed holds the same marks for
        // undo and redo.
        m_modifiedBefore = m_modifiedAfter = m_panel->IsModified();
        m_customizedBefore = m_customizedAfter = m_panel->IsCustomized();
    }
}

CPanelUndoAction::~CPanelUndoAction()
{
    // An action dropped before completion must not stay the panel's recorder.
    StopNormalizeRecording();
}

void CPanelUndoAction::Complete()
{
    OnComplete();
    if (m_panel) {
        m_modifiedAfter = m_panel->IsModified();
        m_customizedAfter = m_panel->IsCustomized();
    }
    // The recorder goes last, so fits up to the end of OnComplete are still noted.
    StopNormalizeRecording();
}

void CPanelUndoAction::StartNormalizeRecording()
{
    if (m_panel)
        m_panel->SetGeometryRecorder(&m_normalize);
}

void CPanelUndoAction::StopNormalizeRecording()
{
    // The comparison leaves a recorder alone that another action has installed in the meantime.
    if (m_panel && m_panel->GetGeometryRecorder() == &m_normalize)
        m_panel->SetGeometryRecorder(nullptr);
}

static void RestoreMarks(CPanel* panel, bool modified, bool customized)
{
    if (!panel)
        return;
    if (modified)
        panel->SetModified();
    else
        panel->ClearModified();
    // Setting the modified mark sets the customized one too: this comes second.
    if (customized)
        panel->SetCustomized();
    else
        panel->ClearCustomized();
}

void CPanelUndoAction::RestoreBefore()
{
    RestoreMarks(m_panel, m_modifiedBefore, m_customizedBefore);
}

void CPanelUndoAction::RestoreAfter()
{
    RestoreMarks(m_panel, m_modifiedAfter, m_customizedAfter);
}

const char* CPanelUndoAction::Name(int id) const
{
    return GetResString(GetResourceModule(), id);
}

// Insert and Paste.

CPanelUndoInsert::CPanelUndoInsert(CPanel* panel, int nameId)
    : CPanelUndoAction(panel), m_nameId(nameId), m_images(panel), m_before(panel), m_after(panel)
{
    StartNormalizeRecording();
    m_before.Capture();
}

void CPanelUndoInsert::OnComplete()
{
    // The inserted widgets must be the selection when the edit completes: the image and m_after
    // both take whatever is selected then.
    m_images.Save();
    m_after.Capture();
}

bool CPanelUndoInsert::Undo()
{
    // The inserted widgets are selected and deleted first; then the clusters that grew for them
    // shrink, and the earlier selection returns.
    m_after.Restore();
    m_panel->DeleteSelection();
    m_normalize.Undo();
    m_before.Restore();
    RestoreBefore();
    return true;
}

bool CPanelUndoInsert::Redo()
{
    m_images.Restore();
    // Set after the widgets are back, so the recorded geometry has the last word on the clusters.
    m_normalize.Redo();
    RestoreAfter();
    return true;
}

// Delete and Cut.

CPanelUndoDelete::CPanelUndoDelete(CPanel* panel, int nameId)
    : CPanelUndoAction(panel), m_nameId(nameId), m_images(panel), m_selection(panel)
{
    // Taken in the constructor, because after the edit there would be no widgets left to image.
    m_images.Save();
    m_selection.Capture();
}

bool CPanelUndoDelete::Undo()
{
    m_images.Restore();
    RestoreBefore();
    return true;
}

bool CPanelUndoDelete::Redo()
{
    m_selection.Restore();
    // m_nameId is more than the label: it also decides whether redo repeats a cut or a plain
    // deletion.
    if (m_nameId == kStrUndoCut)
        m_panel->Cut();
    else
        m_panel->DeleteSelection();
    RestoreAfter();
    return true;
}

// Drags.

CPanelUndoDragMove::CPanelUndoDragMove(CPanel* panel, int32_t dx, int32_t dy)
    : CPanelUndoAction(panel), m_dx(dx), m_dy(dy), m_images(panel), m_selection(panel)
{
    StartNormalizeRecording();
    m_selection.Capture();
    m_images.Save();
}

bool CPanelUndoDragMove::Undo()
{
    // The moved widgets go and come back as they were, in their former clusters.
    m_selection.Restore();
    m_panel->DeleteSelection();
    m_images.Restore();
    m_normalize.Undo();
    RestoreBefore();
    return true;
}

bool CPanelUndoDragMove::Redo()
{
    // This also works after an undo, since the image brings the widgets back with the identifiers
    // m_selection holds.
    m_selection.Restore();
    m_panel->MoveSelection(m_dx, m_dy, 0, 0, 0);
    m_normalize.Redo();
    RestoreAfter();
    return true;
}

CPanelUndoDragSize::CPanelUndoDragSize(CPanel* panel, int32_t dx, int32_t dy, int32_t dwidth, int32_t dheight)
    : CPanelUndoAction(panel), m_dx(dx), m_dy(dy), m_dwidth(dwidth), m_dheight(dheight), m_selection(panel)
{
    StartNormalizeRecording();
    m_selection.Capture();
}

bool CPanelUndoDragSize::Undo()
{
    m_selection.Restore();
    // No image is kept here; the same deltas are applied with opposite signs. A drag with m_dx 10
    // and m_dwidth -10 is undone by -10 and 10.
    m_panel->MoveSelection(-m_dx, -m_dy, -m_dwidth, -m_dheight, 0);
    m_normalize.Undo();
    RestoreBefore();
    return true;
}

bool CPanelUndoDragSize::Redo()
{
    m_selection.Restore();
    m_panel->MoveSelection(m_dx, m_dy, m_dwidth, m_dheight, 0);
    m_normalize.Redo();
    RestoreAfter();
    return true;
}

// Properties.

CPanelUndoEditProperties::CPanelUndoEditProperties(CPanel* panel, CWidget* widget)
    : CPanelUndoAction(panel), m_before(panel), m_after(panel), m_outer(panel), m_edited(panel)
{
    StartNormalizeRecording();
    // The user's selection is set aside, since Save images whatever is selected and only the
    // edited widget should be in it. That widget stays the selection until OnComplete.
    m_outer.Capture();
    if (m_panel) {
        m_panel->ClearSelection();
        if (widget)
            m_panel->ToggleWidgetSelection(widget);
    }
    m_edited.Capture();
    m_before.Save();
}

void CPanelUndoEditProperties::OnComplete()
{
    // The selection may have changed during the edit, so the edited widget is selected again for
    // the second image; then the user's own selection returns.
    m_edited.Restore();
    m_after.Save();
    m_outer.Restore();
}

// Shared by both directions: the widget as it stands is deleted and the one from the given image
// takes its place.
bool CPanelUndoEditProperties::Replace(CUndoWidgetImages& images, bool undo)
{
    m_edited.Restore();
    m_panel->DeleteSelection();
    images.Restore();
    if (undo)
        m_normalize.Undo();
    else
        m_normalize.Redo();
    // This must follow the image: m_outer may name the edited widget, which exists again only
    // after the restore, and the restore leaves its own selection behind.
    m_outer.Restore();
    if (undo)
        RestoreBefore();
    else
        RestoreAfter();
    return true;
}

bool CPanelUndoEditProperties::Undo()
{
    return Replace(m_before, true);
}

bool CPanelUndoEditProperties::Redo()
{
    return Replace(m_after, false);
}

// Looks.

CPanelUndoBitmap::CPanelUndoBitmap(CPanel* panel, const CSharedBitmap* image, bool foreground)
    : CPanelUndoAction(panel), m_foreground(foreground), m_selection(panel)
{
    m_selection.Capture();
    if (image)
        m_image = *image;
    // One entry per captured identifier, even without a widget or picture, so m_previous[i]
    // belongs to m_selection's index i. An empty entry means that undo resets the picture.
    for (int i = 0; i < m_selection.GetCount(); ++i) {
        CWidget* widget = m_selection.GetWidget(i);
        const CWidgetCtl* ctl = widget ? widget->GetCtl() : nullptr;
        const CSharedBitmap* kept = !ctl ? nullptr : m_foreground ? &ctl->GetForeBitmap() : &ctl->GetBackBitmap();
        if (kept && !kept->IsEmpty())
            m_previous.emplace_back(*kept);
        else
            m_previous.emplace_back(std::nullopt);
    }
}

bool CPanelUndoBitmap::Undo()
{
    m_selection.Restore();
    for (int i = 0; i < m_selection.GetCount(); ++i) {
        CWidget* widget = m_selection.GetWidget(i);
        // Skipping a missing widget does not shift the others, as i counts identifiers and not the
        // widgets found.
        if (!widget)
            continue;
        const std::optional<CSharedBitmap>& kept = m_previous[size_t(i)];
        if (kept)
            m_panel->SetWidgetLook(widget, m_foreground ? &*kept : nullptr, nullptr, m_foreground ? nullptr : &*kept,
                                   nullptr);
        else if (m_foreground)
            m_panel->ResetForegroundBitmap(widget);
        else
            m_panel->ResetBackgroundBitmap(widget);
    }
    RestoreBefore();
    return true;
}

bool CPanelUndoBitmap::Redo()
{
    m_selection.Restore();
    // Without an image the edit was a reset, so redo resets as well.
    if (m_image)
        m_panel->SetSelectionLook(m_foreground ? &*m_image : nullptr, nullptr, m_foreground ? nullptr : &*m_image,
                                  nullptr);
    else if (m_foreground)
        m_panel->ResetForegroundBitmap(nullptr);
    else
        m_panel->ResetBackgroundBitmap(nullptr);
    RestoreAfter();
    return true;
}

CPanelUndoColor::CPanelUndoColor(CPanel* panel, uint32_t color, bool foreground)
    : CPanelUndoAction(panel), m_foreground(foreground), m_selection(panel), m_color(color)
{
    m_selection.Capture();
    for (int i = 0; i < m_selection.GetCount(); ++i) {
        CWidget* widget = m_selection.GetWidget(i);
        const CWidgetCtl* ctl = widget ? widget->GetCtl() : nullptr;
        // The 0 for a missing widget or control keeps the indexes in step with m_selection.
        m_previous.push_back(!ctl ? 0 : m_foreground ? ctl->GetForeColor() : ctl->GetBackColor());
    }
}

void CPanelUndoColor::Apply(CWidget* widget, uint32_t color)
{
    // Only the colour slot chosen by m_foreground gets a pointer; it points to the parameter and
    // so is valid just for this call.
    m_panel->SetWidgetLook(widget, nullptr, m_foreground ? &color : nullptr, nullptr, m_foreground ? nullptr : &color);
}

bool CPanelUndoColor::Undo()
{
    m_selection.Restore();
    for (int i = 0; i < m_selection.GetCount(); ++i)
        if (CWidget* widget = m_selection.GetWidget(i))
            Apply(widget, m_previous[size_t(i)]);
    RestoreBefore();
    return true;
}

bool CPanelUndoColor::Redo()
{
    m_selection.Restore();
    for (int i = 0; i < m_selection.GetCount(); ++i)
        if (CWidget* widget = m_selection.GetWidget(i))
            Apply(widget, m_color);
    RestoreAfter();
    return true;
}
