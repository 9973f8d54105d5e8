// One widget of a panel: a node of the dependency graph whose value its control shows. It is
// addressed to a track or an output port, sends through its two actions, may take its value
// from its value text, sits in a parent cluster and can be linked with others in a group ring
// (values move together, rescaled between ranges) and a radio ring (one set, the others rest).
#pragma once

#include "QRVUtil/Dict.h"
#include "panels/model/Action.h"
#include "panels/model/Dependent.h"
#include "panels/model/PanelRect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEvent;
class CFile;
class CSeq;
class CTrack;
class CVariable;
class CWCluster;
class CWidgetCtl;
struct SWidgetRecord;

// b1 + (b2 - b1) * (v - a1) / (a2 - a1), truncating; b1 when either range is empty. Computed
// wide and clamped into 32 bits, so any two ranges of int may be mapped.
int32_t MapRangeValue(int32_t v, int32_t a1, int32_t a2, int32_t b1, int32_t b2);
int32_t ClampInt(int32_t low, int32_t value, int32_t high);
bool IsBlankText(const char* text);

class CWidget : public CDependent {
public:
    // Made through CWidgetCtlFactory::CreateWidget, which gives it its control.
    CWidget(CPanel* panel, CWCluster* parent);
    ~CWidget() override;

    // The graph.
    int SetValue(int32_t value, int notify, CDependent* source, int force) override;
    int32_t GetKind() const override { return kKindWidget; }
    int Recalc() override;
    int Commit(int32_t now) override;
    void SourceVariableChanged(CVariable* variable, int32_t value, int force) override;

    // The tree; clusters override these.
    virtual int Validate() { return 1; }
    // A widget of the same type with this one's settings, under parent (this one's when null).
    virtual CWidget* Clone(CWCluster* parent);
    virtual int GetChildCount() const { return 0; }
    // The track parameters of the widget's actions follow the track (-1: any track).
    virtual void UpdateFromTrack(int track);
    // Update mode (PanelTrackStreams.cpp; CPanel::UpdateToTime scans each track once for all of
    // its widgets): the newest event of the widget's track in [since, now] that an action
    // recognises sets the widget; a scan from 0 that finds none takes the track's volume or pan
    // setting. The parts: the track the widget follows (null for port-addressed, inactive and
    // held widgets), the action that recognises an event (the first before the second), and the
    // track's setting when nothing was found.
    CTrack* GetFollowedTrack();
    CAction* MatchTrackEvent(const CEvent& event, int channel);
    void TakeTrackProperty();
    bool ReadTrackProperty(int32_t* value);
    // The snapshot of the widget's value into its track of song at time (PanelSnapshot.cpp).
    void WriteSnapshot(CSeq* song, int32_t time);
    virtual void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // The widget itself when it is a or b (clusters ask their children first: tree order).
    virtual CWidget* FirstOf(CWidget* a, CWidget* b);
    virtual void SetShown(bool parentShown);
    virtual bool GetBounds(SPanelRect* rect) const;
    virtual CWidget* HitTest(int32_t x, int32_t y);
    virtual CWidget* HitTestCluster(int32_t /*x*/, int32_t /*y*/, bool /*skipSelected*/) { return nullptr; }
    virtual bool HasValueDependent() const { return false; }
    virtual int RefreshActive();
    virtual CWidget* FindById(uint32_t id);
    virtual void CollectIds();
    virtual void ResolveRings();

    const char* GetText() const;
    CWidgetCtl* GetCtl() const { return m_ctl.get(); }
    void SetCtl(CWidgetCtl* ctl);
    CWCluster* GetParent() const { return m_parent; }
    void SetParent(CWCluster* parent);
    CAction& GetFirstAction() { return m_first; }
    CAction& GetSecondAction() { return m_second; }
    bool IsShown() const { return m_shown; }

    uint32_t GetId();
    void SetId(uint32_t id) { m_id = id; }
    static uint32_t PeekNextId();

    int32_t GetMin() const { return m_min; }
    int32_t GetMax() const { return m_max; }
    void SetMin(int32_t v) { m_min = v; }
    void SetMax(int32_t v) { m_max = v; }
    int32_t GetRestValue() const { return m_rest; }
    void SetRestValue(int32_t v) { m_rest = v; }
    // value moved by step towards the range's maximum (up) or minimum (down), never past that
    // end; for a range running downwards, up subtracts.
    int32_t StepUp(int32_t value, int32_t step) const;
    int32_t StepDown(int32_t value, int32_t step) const;
    // The value clamped into the control's display range.
    int32_t ClampToRange(int32_t v) const;

    // Addressing.
    void SetTrackText(const char* text);
    void SetTrackNumber(int n);
    const char* GetTrackText() const { return m_trackText.has ? m_trackText.text.c_str() : ""; }
    void SetPortText(const char* text);
    void SetPortNumber(int n);
    const char* GetPortText() const { return m_portText.has ? m_portText.text.c_str() : ""; }
    bool IsTrackAssigned() const { return !m_portAddressed; }
    bool IsPortAddressed() const { return m_portAddressed; }
    void SetPortAddressed(bool on) { m_portAddressed = on; }
    // 1..256, -1 when port-addressed or without a track dependent.
    int GetTrackNumber() const;
    // 0..255 (the song's track number), -1 likewise.
    int GetTrackIndex() const;
    int GetOutputPort() const;
    // The song's track at the track index, or null.
    CTrack* GetTrack() const;
    CDependent* GetTrackDependent() const { return m_trackText.dep; }
    CDependent* GetPortDependent() const { return m_portText.dep; }

    void SetValueText(const char* text);
    const char* GetValueText() const { return m_valueText.has ? m_valueText.text.c_str() : ""; }
    CDependent* GetValueDependent() const { return m_valueText.dep; }
    CVariable* GetValueVariable() const;

    // The action for the current value builds the event; more > 0 asks for another call. The
    // action that built it is answered in built.
    int MakeEvent(CEvent& event, int& more, CAction** built = nullptr);
    // The panel's recorder may take the event (then the caller makes a new one).
    bool RecordEvent(CAction* action, int trackIndex, CEvent& event);

    // Group ring.
    int JoinGroup(CWidget* widget, int adjust);
    int LeaveGroup(CWidget* member, CWidget* widget, int renormalise);
    bool IsInGroupOf(const CWidget* widget) const;
    int GetGroupSize() const;
    CWidget* GetGroupNext() const { return m_groupNext; }
    CWidget* GetOtherGroupMember() const { return m_groupNext != this ? m_groupNext : nullptr; }
    void SetGroupValue(int32_t value, int force, int skipSelf);
    CWidget* FindGroupLowAnchor();
    CWidget* FindGroupHighAnchor();
    void NormalizeGroupMin();
    void NormalizeGroupMax();
    void FlipGroupRanges();
    // Radio ring.
    int JoinRadio(CWidget* widget);
    int LeaveRadio(CWidget* widget);
    CWidget* GetRadioNext() const { return m_radioNext; }
    void ResetRadioPartners(int32_t value);

    // Z-order in the parent.
    void BringToTop();
    void SendToBottom();

    void CopyFrom(CWidget* source);
    // The widget's part of the record, then its control's.
    void FillRecord(SWidgetRecord& record);
    // After the texts are read.
    void ApplyRecord(const SWidgetRecord& record);
    bool IsBeingSaved();

    // The image transfer of clipboard images and undo records: the identifier list (filled by
    // CollectIds while writing, replayed in order while reading) and the parents' list, each
    // optional; without lists the transfer keeps an identifier list of its own.
    static void BeginImageTransfer(std::vector<uint32_t>* ids = nullptr, std::vector<uint32_t>* parents = nullptr);
    static void EndImageTransfer();
    static bool IsImageTransferRunning();
    static std::vector<uint32_t>& GetTransferIds();
    // The next identifier the transfer replays; false when it replays none (left).
    static bool NextReplayedId(uint32_t* id);
    static void PushTransferParent(uint32_t id);
    static bool NextTransferParent(uint32_t* id);
    // While a body or image is written, CollectIds numbers the widgets 1, 2, ... and records
    // name widgets by those numbers (0 for one not written).
    static void BeginSaveNumbering();
    static void EndSaveNumbering();
    static int32_t GetRecordId(CWidget* widget);
    // While reading: the widgets by the identifiers their records carry.
    static CDict<int32_t, CWidget*>& GetLoadDictionary();

    // Panel files: the widget's chunk (header, record, nine strings, a cluster's children);
    // false on a file error, the file then back where the chunk began.
    bool Save(CFile& file);

protected:
    struct SText {
        std::string text;
        bool has = false;
        CDependent* dep = nullptr;
    };
    friend class CWCluster;
    friend class CPanel;

    // The dependent of a text, linked to this widget; null when blank (and not required) or
    // when it does not compile.
    CDependent* Compile(const char* text, int required);
    void ReleaseText(SText& text);
    void ReplaceText(SText& text, const char* value, int required);
    bool TextsRequired() const;
    void InvalidateRect(bool erase, bool withShadow);
    // The ring member before widget, starting from this one; null when widget is not in it.
    CWidget* FindGroupPredecessor(CWidget* widget);
    CWidget* FindRadioPredecessor(CWidget* widget);

    CWidget* m_groupNext = this;
    int32_t m_storedGroup = 0;
    CWidget* m_radioNext = this;
    int32_t m_storedRadio = 0;
    CAction m_first;
    CAction m_second;
    CWCluster* m_parent = nullptr;
    std::unique_ptr<CWidgetCtl> m_ctl;
    SText m_valueText;
    bool m_portAddressed = false;
    SText m_trackText;
    SText m_portText;
    int32_t m_min = 0;
    int32_t m_max = 127;
    int32_t m_rest = 127;
    bool m_shown = true;
    uint32_t m_id = 0;
};
