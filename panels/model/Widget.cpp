// Widgets: construction and destruction, texts and their dependents, addressing, the tree's
// small operations, cloning and the record part.
#include "panels/model/Widget.h"

#include "panels/model/Cluster.h"
#include "panels/model/ExprError.h"
#include "panels/model/Expression.h"
#include "panels/model/Formula.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "panels/model/WidgetRecord.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>

namespace {

uint32_t g_nextId = 1;

struct STransfer {
    bool running = false;
    // The identifier list (the widgets' own identifiers, in image order) and the parents' list,
    // each optional; a transfer started without lists keeps its own.
    std::vector<uint32_t>* ids = nullptr;
    size_t idCursor = 0;
    std::vector<uint32_t>* parents = nullptr;
    size_t parentCursor = 0;
    std::vector<uint32_t> ownIds;
    CDict<int32_t, CWidget*> loaded{16};
    // While a body or image is written: each widget's reference inside it, 1, 2, ... in write
    // order, so one panel always writes the same bytes.
    bool numbering = false;
    std::unordered_map<const CWidget*, int32_t> saveIds;
};

STransfer& Transfer()
{
    static STransfer transfer;
    return transfer;
}

} // namespace

int32_t MapRangeValue(int32_t v, int32_t a1, int32_t a2, int32_t b1, int32_t b2)
{
    if (a1 == a2 || b1 == b2)
        return b1;
    // Two differences of int need 33 bits each, their product 66: 128 bits hold it. The result
    // may still leave int and is clamped.
    const __int128 r = __int128(b1) + __int128(int64_t(b2) - b1) * (int64_t(v) - a1) / (int64_t(a2) - a1);
    return int32_t(std::clamp<__int128>(r, INT32_MIN, INT32_MAX));
}

int32_t ClampInt(int32_t low, int32_t value, int32_t high)
{
    if (low > high)
        std::swap(low, high);
    return std::clamp(value, low, high);
}

bool IsBlankText(const char* text)
{
    for (const char* p = text ? text : ""; *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

CWidget::CWidget(CPanel* panel, CWCluster* parent) : CDependent(panel), m_first(panel, this), m_second(panel, this)
{
    m_second.Set(kActSameAsAbove, nullptr, nullptr, nullptr, 0, 0);
    SetParent(parent);
}

CWidget::~CWidget()
{
    if (m_groupNext != this)
        LeaveGroup(this, this, 1);
    if (m_radioNext != this)
        LeaveRadio(this);
    if (m_panel)
        m_panel->RemoveWidget(this);
    SetParent(nullptr);
    m_first.Set(kActNone, nullptr, nullptr, nullptr, 0, 0);
    m_second.Set(kActSameAsAbove, nullptr, nullptr, nullptr, 0, 0);
    ReleaseText(m_valueText);
    ReleaseText(m_trackText);
    ReleaseText(m_portText);
    m_ctl.reset();
}

void CWidget::SetCtl(CWidgetCtl* ctl)
{
    m_ctl.reset(ctl);
    if (ctl)
        ctl->SetWidget(this);
}

const char* CWidget::GetText() const
{
    return m_ctl ? m_ctl->GetText() : nullptr;
}

void CWidget::SetParent(CWCluster* parent)
{
    if (parent == m_parent)
        return;
    if (m_parent)
        m_parent->RemoveChild(this);
    m_parent = parent;
    if (parent) {
        parent->AddChild(this);
        if (parent->GetCtl())
            SetShown(parent->IsShown() && parent->GetCtl()->GetVisible());
    }
}

uint32_t CWidget::GetId()
{
    if (m_id == 0)
        m_id = g_nextId++;
    return m_id;
}

uint32_t CWidget::PeekNextId()
{
    return g_nextId;
}

int32_t CWidget::ClampToRange(int32_t v) const
{
    return m_ctl ? std::clamp(v, m_ctl->GetLow(), m_ctl->GetHigh()) : v;
}

namespace {

// value moved by step towards end, stopping there; computed wide so no step overflows.
int32_t StepTowards(int32_t value, int32_t step, int32_t from, int32_t end)
{
    const int64_t moved = end >= from ? int64_t(value) + step : int64_t(value) - step;
    return int32_t(end >= from ? std::min<int64_t>(moved, end) : std::max<int64_t>(moved, end));
}

} // namespace

int32_t CWidget::StepUp(int32_t value, int32_t step) const
{
    return StepTowards(value, step, m_min, m_max);
}

int32_t CWidget::StepDown(int32_t value, int32_t step) const
{
    return StepTowards(value, step, m_max, m_min);
}

CDependent* CWidget::Compile(const char* text, int required)
{
    if (!m_panel)
        return nullptr;
    ResetExprError();
    if (!required && IsBlankText(text))
        return nullptr;
    CDependent* dep = CompileOwnedText(m_panel, text, this);
    if (!dep)
        return nullptr;
    if (dep->IsVariable()) {
        // Shared with the widget: held by the text as well as by the link.
        dep->AddRef();
    } else if (dep->GetKind() == kKindFormula) {
        if (CVariable* target = static_cast<CFormula*>(dep)->GetTarget())
            AddLink(target, kDepBoth);
    } else {
        AddLink(dep, kDepSource);
    }
    return dep;
}

void CWidget::ReleaseText(SText& slot)
{
    CDependent* dep = slot.dep;
    slot = {};
    if (!dep)
        return;
    if (dep->IsVariable()) {
        RemoveLink(dep);
        dep->Release();
    } else {
        if (dep->GetKind() == kKindFormula) {
            if (CVariable* target = static_cast<CFormula*>(dep)->GetTarget())
                RemoveLink(target);
        } else {
            RemoveLink(dep);
        }
        delete dep;
    }
}

bool CWidget::TextsRequired() const
{
    return IsRecordableActionKind(const_cast<CAction&>(m_first).GetActionKind()) ||
           IsRecordableActionKind(const_cast<CAction&>(m_second).GetActionKind());
}

void CWidget::ReplaceText(SText& slot, const char* value, int required)
{
    ReleaseText(slot);
    slot.has = value != nullptr;
    slot.text = value ? value : "";
    slot.dep = value || required ? Compile(value ? value : "", required) : nullptr;
}

void CWidget::SetTrackText(const char* text)
{
    ReplaceText(m_trackText, text, TextsRequired());
    m_portAddressed = false;
    if (m_panel && !m_panel->IsUpdating())
        m_panel->RefreshActive();
}

void CWidget::SetTrackNumber(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    SetTrackText(text);
}

void CWidget::SetPortText(const char* text)
{
    ReplaceText(m_portText, text, TextsRequired());
    m_portAddressed = true;
    if (m_panel && !m_panel->IsUpdating())
        m_panel->RefreshActive();
}

void CWidget::SetPortNumber(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    SetPortText(text);
}

int CWidget::GetTrackNumber() const
{
    if (m_portAddressed || !m_trackText.dep)
        return -1;
    return std::clamp(m_trackText.dep->GetValue(), 1, 256);
}

int CWidget::GetTrackIndex() const
{
    if (m_portAddressed || !m_trackText.dep)
        return -1;
    return int(std::clamp<int64_t>(int64_t(m_trackText.dep->GetValue()) - 1, 0, 255));
}

CTrack* CWidget::GetTrack() const
{
    const int index = GetTrackIndex();
    CSeq* song = m_panel ? m_panel->GetSeq() : nullptr;
    return index >= 0 && song ? song->GetTrack(index) : nullptr;
}

int CWidget::GetOutputPort() const
{
    if (m_portAddressed)
        return m_portText.dep ? m_portText.dep->GetValue() : -1;
    CTrack* track = GetTrack();
    return track ? track->GetPort() : -1;
}

void CWidget::SetValueText(const char* text)
{
    ReplaceText(m_valueText, text, 0);
    if (!m_ctl || m_ctl->GetType() != kWidgetCluster)
        return;
    // A cluster with a value is conditional: shown only off the low end of its range.
    if (m_valueText.dep) {
        m_ctl->SetVisible(m_value != m_ctl->GetLow() || !m_parent);
        m_ctl->SetShadow(true);
    } else {
        m_ctl->SetVisible(true);
        m_ctl->SetShadow(false);
    }
}

CVariable* CWidget::GetValueVariable() const
{
    return m_valueText.dep ? m_valueText.dep->GetVariable() : nullptr;
}

void CWidget::SourceVariableChanged(CVariable* variable, int32_t value, int force)
{
    if (variable == m_valueText.dep || (m_valueText.dep && variable == m_valueText.dep->GetVariable()))
        SetValue(value, 0, nullptr, force);
    else if (variable == m_trackText.dep)
        RefreshActive();
    else
        MarkPending();
}

void CWidget::InvalidateRect(bool erase, bool withShadow)
{
    IPanelWindow* window = m_panel ? m_panel->GetPanelWnd() : nullptr;
    if (!window || !m_ctl)
        return;
    SPanelRect r = m_ctl->GetRect();
    if (withShadow && m_ctl->HasShadow()) {
        r.right += 5;
        r.bottom += 5;
    }
    window->Invalidate(r, erase);
}

int CWidget::RefreshActive()
{
    InvalidateRect(false, false);
    bool active = true;
    if (!m_portAddressed) {
        const int index = GetTrackIndex();
        CSeq* song = m_panel ? m_panel->GetSeq() : nullptr;
        IPanelcraftHostApp* host = m_panel ? m_panel->GetHostApp() : nullptr;
        active = index >= 0 && song && song->GetTrack(index) && host && host->EnsureTrack(index);
    }
    if (m_ctl)
        m_ctl->SetActive(active);
    return active;
}

void CWidget::UpdateFromTrack(int track)
{
    for (CAction* action : {&m_first, &m_second})
        if (action->IsTrackParameterFor(track))
            action->UpdateFromTrack();
}

void CWidget::SetRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_ctl)
        m_ctl->SetRect(x, y, width, height);
}

CWidget* CWidget::FirstOf(CWidget* a, CWidget* b)
{
    return this == a || this == b ? this : nullptr;
}

void CWidget::SetShown(bool parentShown)
{
    m_shown = parentShown;
}

bool CWidget::GetBounds(SPanelRect* rect) const
{
    if (!m_ctl)
        return false;
    if (rect)
        *rect = m_ctl->GetRect();
    return true;
}

CWidget* CWidget::HitTest(int32_t x, int32_t y)
{
    return m_ctl && m_ctl->IsShown() && m_ctl->HitTestFrame(x, y) ? this : nullptr;
}

CWidget* CWidget::FindById(uint32_t id)
{
    return id != 0 && id == m_id ? this : nullptr;
}

void CWidget::CollectIds()
{
    STransfer& t = Transfer();
    if (t.numbering)
        t.saveIds.emplace(this, int32_t(t.saveIds.size() + 1));
    if (t.running && t.ids)
        t.ids->push_back(GetId());
}

void CWidget::ResolveRings()
{
    CWidget* partner = nullptr;
    CDict<int32_t, CWidget*>& loaded = Transfer().loaded;
    // The rings were saved as partner identifiers; the widgets read under them close the rings.
    m_groupNext = loaded.Lookup(m_storedGroup, partner) && partner ? partner : this;
    partner = nullptr;
    m_radioNext = loaded.Lookup(m_storedRadio, partner) && partner ? partner : this;
    if (m_ctl)
        m_ctl->ResolveBitmaps();
}

void CWidget::BringToTop()
{
    if (m_parent)
        m_parent->BringChildToTop(this);
}

void CWidget::SendToBottom()
{
    if (m_parent)
        m_parent->SendChildToBottom(this);
}

CWidget* CWidget::Clone(CWCluster* parent)
{
    if (!m_ctl)
        return nullptr;
    CWidget* copy = CWidgetCtlFactory::CreateWidget(m_ctl->GetType(), m_panel, parent ? parent : m_parent);
    if (copy)
        copy->CopyFrom(this);
    return copy;
}

void CWidget::CopyFrom(CWidget* source)
{
    if (!source || source == this)
        return;
    if (source->m_ctl)
        SetCtl(source->m_ctl->Clone(this));
    m_portAddressed = source->m_portAddressed;
    m_first.CopyFrom(&source->m_first, this);
    m_second.CopyFrom(&source->m_second, this);
    if (m_portAddressed) {
        ReleaseText(m_trackText);
        SetPortText(source->m_portText.has ? source->m_portText.text.c_str() : nullptr);
    } else {
        ReleaseText(m_portText);
        SetTrackText(source->m_trackText.has ? source->m_trackText.text.c_str() : nullptr);
    }
    m_value = source->m_value;
    m_min = source->m_min;
    m_max = source->m_max;
    m_rest = source->m_rest;
    if (m_groupNext != this)
        LeaveGroup(this, this, 0);
    if (source->m_groupNext != source) {
        m_groupNext = source->m_groupNext;
        source->m_groupNext = this;
    }
    if (m_radioNext != this)
        LeaveRadio(this);
    if (source->m_radioNext != source) {
        m_radioNext = source->m_radioNext;
        source->m_radioNext = this;
    }
    SetValueText(source->m_valueText.has ? source->m_valueText.text.c_str() : nullptr);
}

bool CWidget::IsBeingSaved()
{
    const STransfer& t = Transfer();
    if (t.numbering)
        return t.saveIds.count(this) != 0;
    if (!t.running || !t.ids)
        return true;
    return std::find(t.ids->begin(), t.ids->end(), GetId()) != t.ids->end();
}

int32_t CWidget::GetRecordId(CWidget* widget)
{
    if (!widget)
        return 0;
    const STransfer& t = Transfer();
    if (!t.numbering)
        return int32_t(widget->GetId());
    auto it = t.saveIds.find(widget);
    return it != t.saveIds.end() ? it->second : 0;
}

void CWidget::FillRecord(SWidgetRecord& r)
{
    r.Set(SWidgetRecord::Id, GetRecordId(this));
    r.Set(SWidgetRecord::ParentId, GetRecordId(m_parent));
    // The next ring member that is saved too names the ring; the widget itself when none is.
    auto partner = [this](CWidget* CWidget::*next) {
        for (CWidget* w = this->*next; w != this; w = w->*next)
            if (w->IsBeingSaved())
                return GetRecordId(w);
        return GetRecordId(this);
    };
    r.Set(SWidgetRecord::GroupPartner, partner(&CWidget::m_groupNext));
    r.Set(SWidgetRecord::RadioPartner, partner(&CWidget::m_radioNext));
    if (m_ctl)
        m_ctl->SaveToRecord(r);
    r.Set(SWidgetRecord::PortAddressed, m_portAddressed);
    r.Set(SWidgetRecord::RangeMin, m_min);
    r.Set(SWidgetRecord::RangeMax, m_max);
    r.Set(SWidgetRecord::Value, m_value);
    r.Set(SWidgetRecord::Rest, m_rest);
    r.Set(SWidgetRecord::Reserved, 0);
    r.Set(SWidgetRecord::FirstKind, m_first.GetActionKind());
    r.Set(SWidgetRecord::FirstVerb, int32_t(m_first.GetVerb()));
    r.Set(SWidgetRecord::FirstParam, m_first.GetTrackParam());
    r.Set(SWidgetRecord::SecondKind, m_second.GetActionKind());
    r.Set(SWidgetRecord::SecondVerb, int32_t(m_second.GetVerb()));
    r.Set(SWidgetRecord::SecondParam, m_second.GetTrackParam());
}

void CWidget::ApplyRecord(const SWidgetRecord& r)
{
    const int32_t id = r.Get(SWidgetRecord::Id);
    CDict<int32_t, CWidget*>& loaded = Transfer().loaded;
    if (!loaded.Contains(id))
        loaded.SetAt(id, this);
    m_storedGroup = r.Get(SWidgetRecord::GroupPartner);
    m_storedRadio = r.Get(SWidgetRecord::RadioPartner);
    m_portAddressed = r.Get(SWidgetRecord::PortAddressed) != 0;
    m_rest = r.Get(SWidgetRecord::Rest);
    if (m_ctl) {
        m_ctl->LoadFromRecord(r);
        m_min = ClampToRange(r.Get(SWidgetRecord::RangeMin));
        m_max = ClampToRange(r.Get(SWidgetRecord::RangeMax));
    } else {
        m_min = r.Get(SWidgetRecord::RangeMin);
        m_max = r.Get(SWidgetRecord::RangeMax);
    }
    // A binding is set again with its verb; the other kinds came with their texts.
    if (r.Get(SWidgetRecord::FirstKind) == kActBinding)
        m_first.Set(kActBinding, nullptr, nullptr, nullptr, uint32_t(r.Get(SWidgetRecord::FirstVerb)), 0);
    if (r.Get(SWidgetRecord::SecondKind) == kActBinding)
        m_second.Set(kActBinding, nullptr, nullptr, nullptr, uint32_t(r.Get(SWidgetRecord::SecondVerb)), 0);
    const SPanelRect frame = r.GetRect(SWidgetRecord::FrameRect);
    SetRect(frame.left, frame.top, frame.Width(), frame.Height());
    m_value = ClampToRange(r.Get(SWidgetRecord::Value));
}

void CWidget::BeginImageTransfer(std::vector<uint32_t>* ids, std::vector<uint32_t>* parents)
{
    STransfer& t = Transfer();
    t.running = true;
    t.ownIds.clear();
    t.ids = ids ? ids : &t.ownIds;
    t.parents = parents;
    t.idCursor = t.parentCursor = 0;
    t.loaded.RemoveAll();
}

void CWidget::EndImageTransfer()
{
    STransfer& t = Transfer();
    t.running = false;
    t.ids = t.parents = nullptr;
    t.idCursor = t.parentCursor = 0;
    t.ownIds.clear();
    t.loaded.RemoveAll();
}

bool CWidget::IsImageTransferRunning()
{
    return Transfer().running;
}

std::vector<uint32_t>& CWidget::GetTransferIds()
{
    STransfer& t = Transfer();
    return t.ids ? *t.ids : t.ownIds;
}

bool CWidget::NextReplayedId(uint32_t* id)
{
    STransfer& t = Transfer();
    if (!t.running || !t.ids || t.idCursor >= t.ids->size())
        return false;
    *id = (*t.ids)[t.idCursor++];
    return true;
}

void CWidget::PushTransferParent(uint32_t id)
{
    STransfer& t = Transfer();
    if (t.running && t.parents)
        t.parents->push_back(id);
}

bool CWidget::NextTransferParent(uint32_t* id)
{
    STransfer& t = Transfer();
    if (!t.running || !t.parents || t.parentCursor >= t.parents->size())
        return false;
    *id = (*t.parents)[t.parentCursor++];
    return true;
}

void CWidget::BeginSaveNumbering()
{
    Transfer().numbering = true;
    Transfer().saveIds.clear();
}

void CWidget::EndSaveNumbering()
{
    Transfer().numbering = false;
    Transfer().saveIds.clear();
}

CDict<int32_t, CWidget*>& CWidget::GetLoadDictionary()
{
    return Transfer().loaded;
}
