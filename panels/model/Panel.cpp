// The panel's construction and destruction, registers, value block, compile-all, update
// bracket, marks, look-ups, selection, associated tracks and the dispatch of events to actions.
#include "panels/model/Panel.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/model/Action.h"
#include "panels/model/Cluster.h"
#include "panels/model/Expression.h"
#include "panels/model/Formula.h"
#include "panels/model/PanelJoystick.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelRecording.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "song/Seq.h"

#include <cctype>
#include <new>
#include <strings.h>

// Holds one panel's widgets, dependents and selection together and passes events on to its
// actions. Variables, formulas, expressions and actions sit in registers that do not own them, so
// teardown has to empty the tree while the registers still exist. Compiled code reads variables by
// their position in the sorted list; a variable that joins or leaves therefore drops the value
// block and disables the code until CompileAll runs again. Widget look-ups and hit tests start at
// the root cluster.
CPanel::CPanel(IPanelcraftHostApp* host, CSeq* song)
    : m_host(host), m_song(song), m_actions(16), m_formulas(16), m_expressions(16), m_selection(16), m_tracks(16)
{
    // The root is made without a panel and joins this one once the library is up.
    m_root = std::make_unique<CWCluster>(nullptr, nullptr);
    if (host) {
        SetPanelLibrarySettings(host->GetMaxUndoSteps(), host->GetBaseOctave(), host->ShowsWidgetBitmaps());
        m_showsBitmaps = host->ShowsWidgetBitmaps() != 0;
    }
    // Before this panel counts as live, so that the first panel does the work.
    PanelLibraryStartup();
    if (CWidgetCtlFactory* factory = CWidgetCtlFactory::Lookup(kWidgetCluster))
        m_root->SetCtl(factory->CreateCtl(m_root.get()));
    PanelLibraryAddLive(this);
    // The root was constructed with a null panel, so its panel pointer and the owners of its two
    // members are set by hand here, before the track text is given.
    m_root->m_panel = this;
    m_root->m_first.SetOwner(this, m_root.get());
    m_root->m_second.SetOwner(this, m_root.get());
    m_root->SetTrackText("1");
}

CPanel::~CPanel()
{
    DropPanelRecordings(this);
    DestroyTrackStreams();
    ReleaseJoystickInputs();
    PanelLibraryRemoveLive(this);
    // Deletes the widgets while the registers are alive, so that their dependents can still leave
    // them.
    RemoveAll();
    FreeValueBlock();
    PanelLibraryShutdown();
    // Reset explicitly, before the loops below, so the root's own dependents are gone and only
    // those held elsewhere remain in the registers.
    m_root.reset();
    // Dependents that outlive the panel must not reach back into it.
    for (int i = 0; i < m_variables.GetCount(); ++i)
        m_variables.GetAt(i)->m_panel = nullptr;
    for (int i = 0; i < m_formulas.GetCount(); ++i)
        m_formulas.GetAt(i)->m_panel = nullptr;
    for (int i = 0; i < m_expressions.GetCount(); ++i)
        m_expressions.GetAt(i)->m_panel = nullptr;
    for (int i = 0; i < m_actions.GetCount(); ++i)
        m_actions.GetAt(i)->m_panel = nullptr;
}

int32_t CPanel::GetNow() const
{
    return m_song ? m_song->GetNow() : 0;
}

// A slot is the list position times 4, so a variable inserted at position 0 moves the one at
// offset 0 to offset 4. Block, code and remembered slots would then point at the wrong values,
// which is why all three go together.
void CPanel::VariablesMoved()
{
    FreeValueBlock();
    m_compiler.Disable();
    for (int i = 0; i < m_variables.GetCount(); ++i)
        m_variables.GetAt(i)->ForgetSlot();
}

void CPanel::AddVariable(CVariable* variable)
{
    if (!variable)
        return;
    VariablesMoved();
    int at = 0;
    const int n = m_variables.GetCount();
    // Keeps the list sorted without regard to case: with Alpha and Gamma listed, beta stops at
    // position 1. A name that sorts after all others runs to n and is passed as -1.
    while (at < n && strcasecmp(m_variables.GetAt(at)->GetName(), variable->GetName()) < 0)
        ++at;
    m_variables.InsertAt(at < n ? at : -1, variable);
    if (int input = 0; FindJoystickInput(variable->GetName(), &input))
        ClaimJoystickInput(input);
}

void CPanel::RemoveVariable(CVariable* variable)
{
    // A variable that was not listed changes nothing, so it cannot give up a joystick input held
    // under its name.
    if (!variable || !m_variables.Remove(variable))
        return;
    if (int input = 0; FindJoystickInput(variable->GetName(), &input))
        ReleaseJoystickInput(input);
    VariablesMoved();
}

void CPanel::AddFormula(CFormula* formula)
{
    if (formula)
        m_formulas.Add(formula);
}

void CPanel::RemoveFormula(CFormula* formula)
{
    if (formula)
        m_formulas.Remove(formula);
}

void CPanel::AddExpression(CExpression* expression)
{
    if (expression)
        m_expressions.Add(expression);
}

void CPanel::RemoveExpression(CExpression* expression)
{
    if (expression)
        m_expressions.Remove(expression);
}

void CPanel::AddAction(CAction* action)
{
    if (action)
        m_actions.Add(action);
}

void CPanel::RemoveAction(CAction* action)
{
    if (action)
        m_actions.Remove(action);
}

CVariable* CPanel::FindVariable(const char* name) const
{
    if (!name)
        return nullptr;
    for (int i = 0; i < m_variables.GetCount(); ++i) {
        CVariable* v = m_variables.GetAt(i);
        if (strcasecmp(v->GetName(), name) == 0)
            return v;
    }
    return nullptr;
}

// Looks up first, so a name that differs only in case finds the existing variable. A new one
// registers itself and starts without a reference; the caller has to take one, or drop the
// variable as CFormula::Compile does on failure.
CVariable* CPanel::GetVariable(const char* name)
{
    if (CVariable* v = FindVariable(name))
        return v;
    return new (std::nothrow) CVariable(this, name);
}

CVariable* CPanel::GetVariableAt(int index) const
{
    return index >= 0 && index < m_variables.GetCount() ? m_variables.GetAt(index) : nullptr;
}

// The pointer holds only until the block is freed, which adding or removing any variable does.
int32_t* CPanel::GetValueBlock()
{
    if (m_valueBlock.empty()) {
        const int n = m_variables.GetCount();
        // At least one slot, so that an empty panel still has a block.
        m_valueBlock.assign(n > 0 ? n : 1, 0);
        for (int i = 0; i < n; ++i)
            m_valueBlock[i] = m_variables.GetAt(i)->GetStoredValue();
    }
    return m_valueBlock.data();
}

void CPanel::FreeValueBlock()
{
    // Swapping with an empty vector gives the memory back as well; an empty vector is also the
    // mark for having no block.
    std::vector<int32_t>().swap(m_valueBlock);
}

int CPanel::GetValueSlot(CVariable* variable) const
{
    int i = 0;
    // The first variable gives 0, the third 8.
    return m_variables.Find(variable, i) ? i * 4 : 0;
}

void CPanel::StoreSlot(int offset, int32_t value)
{
    // With three slots, offset 8 writes index 2 and offset 12 is dropped. Without a block the size
    // is 0, so every store is ignored.
    if (offset >= 0 && size_t(offset / 4) < m_valueBlock.size())
        m_valueBlock[offset / 4] = value;
}

void CPanel::CompileAll(int showProgress)
{
    // Comes before the host's setting is tested, so switching compilation off also discards
    // earlier code.
    m_compiler.Reset();
    if (!m_host || !m_host->IsCompilationEnabled())
        return;
    const int total = m_variables.GetCount() + m_formulas.GetCount() + m_expressions.GetCount();
    const char* caption = GetResString(GetResourceModule(), kStrCompilingPanelcraft);
    if (showProgress)
        m_host->ShowProgress(nullptr, 0, total, caption, 0);
    // The block is laid out afresh in list order, filled from the variables.
    FreeValueBlock();
    int done = 0;
    auto step = [&]() {
        ++done;
        // A 0 from the host means cancel: the code made so far is thrown away and the caller must
        // return at once, before Finish. Without showProgress there is no way to cancel.
        if (showProgress && !m_host->ShowProgress(nullptr, done, total, caption, 0)) {
            m_compiler.Reset();
            return false;
        }
        return true;
    };
    for (int i = 0; i < m_variables.GetCount(); ++i) {
        m_variables.GetAt(i)->PrepareCode();
        if (!step())
            return;
    }
    for (int i = 0; i < m_formulas.GetCount(); ++i) {
        // The answer is not used; a formula without machine code does not stop the rest.
        m_formulas.GetAt(i)->CompileCode();
        if (!step())
            return;
    }
    for (int i = 0; i < m_expressions.GetCount(); ++i) {
        m_expressions.GetAt(i)->CompileCode();
        if (!step())
            return;
    }
    if (showProgress)
        m_host->ShowProgress(nullptr, 0, 0, caption, 0);
    // The block has to be there before the code is finished, since the code reads its values from
    // it.
    GetValueBlock();
    m_compiler.Finish();
}

void CPanel::EndUpdate()
{
    // At depth 2 the first call only lowers the depth to 1 and the second refreshes. A call
    // without an open bracket does nothing.
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        RefreshActive();
}

void CPanel::RefreshActive()
{
    if (m_root)
        m_root->RefreshActive();
}

void CPanel::SetModified()
{
    m_modified = 1;
    m_customized = 1;
    if (m_host)
        m_host->SetDocumentModified();
    // Last, so that the marks are already set when the host rebuilds the title.
    RefreshTitle();
}

void CPanel::RefreshTitle()
{
    // The window asks the host to rebuild its frame's title.
    if (m_window && m_host)
        m_host->PanelTitleChanged();
}

void CPanel::SetPassword(const char* password)
{
    const char* p = password ? password : "";
    // The cast matters because isspace is undefined for negative char values. Only leading blanks
    // go; those inside or at the end stay part of the password.
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    m_password = p;
}

void CPanel::GetModes(int* record, int* update) const
{
    if (record)
        *record = m_recordMode;
    if (update)
        *update = m_updateMode;
}

int CPanel::RemoveWidget(CWidget* widget)
{
    if (!widget || widget == m_root.get())
        return 0;
    if (m_window) {
        if (m_window->GetCaptureWidget() == widget)
            m_window->ReleaseCapture();
        if (m_window->GetCurrentWidget() == widget)
            m_window->ClearCurrentWidget();
    }
    // A widget that is its own next stands alone in its ring and has no group to leave.
    if (widget->GetGroupNext() != widget)
        widget->LeaveGroup(widget, widget, 0);
    widget->SetParent(nullptr);
    // Taken out directly instead of by toggling, so the control of a dying widget is not told.
    m_selection.Remove(widget);
    return 1;
}

int CPanel::WidgetFromPoint(int32_t x, int32_t y, CWidget** widget)
{
    CWidget* hit = m_root ? m_root->HitTest(x, y) : nullptr;
    if (widget)
        *widget = hit;
    return hit != nullptr;
}

int CPanel::ClusterFromPoint(int32_t x, int32_t y, CWidget** widget)
{
    CWidget* hit = m_root ? m_root->HitTestCluster(x, y, false) : nullptr;
    if (widget)
        *widget = hit ? hit : m_root.get();
    return 1;
}

CWidget* CPanel::SelectedWidgetFromPoint(int32_t x, int32_t y)
{
    // Where frames overlap, the first in selection order wins, which is tree order.
    for (int i = 0; i < m_selection.GetCount(); ++i) {
        CWidget* w = m_selection[i];
        if (w->GetCtl() && w->GetCtl()->HitTestFrame(x, y))
            return w;
    }
    return nullptr;
}

CWidget* CPanel::FindWidgetById(uint32_t id)
{
    return m_root ? m_root->FindById(id) : nullptr;
}

bool CPanel::GetPanelRect(SPanelRect* rect) const
{
    if (!m_root || !m_root->GetCtl())
        return false;
    if (rect)
        *rect = m_root->GetCtl()->GetRect();
    return true;
}

int CPanel::ValidateTree()
{
    return m_root ? m_root->Validate() : 0;
}

int CPanel::ToggleWidgetSelection(CWidget* widget)
{
    if (!widget)
        return 0;
    CWidgetCtl* ctl = widget->GetCtl();
    // Remove doubles as the test: it succeeds only if the widget was selected, and then the toggle
    // is complete.
    if (m_selection.Remove(widget)) {
        if (ctl)
            ctl->SetSelected(false);
        return 0;
    }
    if (ctl)
        ctl->SetSelected(true);
    // Before the first selected widget that comes after it in tree order.
    int at = 0;
    // With A and C selected and tree order A, B, C, adding B passes A, stops at C and inserts at
    // 1.
    for (; at < m_selection.GetCount(); ++at)
        if (m_root->FirstOf(widget, m_selection[at]) == widget)
            break;
    m_selection.InsertAt(at < m_selection.GetCount() ? at : -1, widget);
    return 1;
}

void CPanel::Deselect(CWidget* widget)
{
    // Toggling a widget that is not selected would select it, hence the test.
    if (IsSelected(widget))
        ToggleWidgetSelection(widget);
}

void CPanel::ClearSelection()
{
    for (int i = 0; i < m_selection.GetCount(); ++i)
        if (CWidgetCtl* ctl = m_selection[i]->GetCtl())
            ctl->SetSelected(false);
    m_selection.RemoveAll();
}

CWidget* CPanel::GetSelectedAt(int index) const
{
    return index >= 0 && index < m_selection.GetCount() ? m_selection[index] : nullptr;
}

bool CPanel::IsSelected(const CWidget* widget) const
{
    int i = 0;
    return m_selection.Find(const_cast<CWidget*>(widget), i);
}

bool CPanel::IsWidgetSelected(const CWidget* widget) const
{
    // Starts at the widget itself and climbs to the root, so one selected cluster covers
    // everything nested in it.
    for (const CWidget* w = widget; w; w = w->GetParent())
        if (IsSelected(w))
            return true;
    return false;
}

void CPanel::RemoveAll()
{
    BeginUpdate();
    // The selection holds plain pointers and reaches the widgets' controls, so it must be emptied
    // before the children are deleted.
    ClearSelection();
    if (m_root)
        m_root->DeleteChildren();
    // Active states are refreshed once for the whole removal, or later if an outer bracket is
    // still open.
    EndUpdate();
}

bool CPanel::AddTrack(int number)
{
    CTrack* track = m_song ? m_song->GetTrack(number) : nullptr;
    if (!track)
        return false;
    // Keyed by the song's track number, which GetTrackNumberAt reads back by position.
    m_tracks.SetAt(number, track);
    return true;
}

int CPanel::GetTrackNumberAt(int index) const
{
    return index >= 0 && index < m_tracks.GetCount() ? m_tracks.GetKeyAt(index) : -1;
}

int CPanel::OfferEvent(const CEvent& event, int channel)
{
    int taken = 0;
    // Does not stop at the first match, so one event can drive several actions.
    for (int i = 0; i < m_actions.GetCount(); ++i) {
        CAction* action = m_actions.GetAt(i);
        if (action->Matches(event, channel)) {
            action->Apply(event);
            ++taken;
        }
    }
    return taken;
}

void CPanel::TrackChanged(int track)
{
    for (int i = 0; i < m_actions.GetCount(); ++i) {
        CAction* action = m_actions.GetAt(i);
        // The number is passed on as it is, -1 included; the action decides whether it is
        // concerned.
        if (action->IsTrackParameterFor(track))
            action->UpdateFromTrack();
    }
}
