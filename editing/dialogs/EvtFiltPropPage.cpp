/*
 * Edits one event filter slot through a single set of page properties that is shared by all slots.
 * LoadEvtFilterProps copies a slot into the properties and UpdateData(false) shows them; the way
 * back is UpdateData(true), then StoreEvtFilterProps. Because the properties may hold another
 * slot's values, the page loads its own again whenever it opens or becomes active. UpdateEnabling
 * then reads the include boxes, so it has to run after the controls are filled.
 */
#include "editing/dialogs/EvtFiltPropPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "editing/EvtFilter.h"
#include "editing/EvtFilterProps.h"
#include "editing/KspRecordText.h"
#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/Wnd.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"

namespace {

// The channel kinds' rows: the kind's check box and its ranges with their labels.
struct SKindRows {
    int kind;
    const char* title;
    struct {
        int range;
        const char* label;
    } ranges[3];
};

// A range of -1 ends a kind's list. The loops stop at the first one, so used ranges must stand
// before it.
const SKindRows kChannelKinds[] = {
    {efkNote, "&Note", {{efrKey, "Key:"}, {efrVelocity, "Velocity:"}, {efrDuration, "Duration:"}}},
    {efkKeyAft, "K&eyAft", {{efrAftKey, "Key:"}, {efrAftPressure, "Pressure:"}, {-1, nullptr}}},
    {efkControl, "Contro&l", {{efrCtlNumber, "Number:"}, {efrCtlValue, "Value:"}, {-1, nullptr}}},
    {efkPatch, "Pat&ch", {{efrBank, "Bank:"}, {efrPatch, "Patch:"}, {-1, nullptr}}},
    {efkChanAft, "ChanA&ft", {{efrChanPressure, "Pressure:"}, {-1, nullptr}, {-1, nullptr}}},
    {efkWheel, "&Wheel", {{efrWheel, "Amount:"}, {-1, nullptr}, {-1, nullptr}}},
    {efkRpn, "&RPN", {{efrRpnNumber, "Number:"}, {efrRpnValue, "Value:"}, {-1, nullptr}}},
    {efkNrpn, "NR&PN", {{efrNrpnNumber, "Number:"}, {efrNrpnValue, "Value:"}, {-1, nullptr}}},
};

const struct {
    int kind;
    const char* title;
} kSpecialKinds[] = {
    {efkSysxBank, "&SysxBank"}, {efkSysxData, "Sysx&Data"}, {efkText, "&Text"},
    {efkLyric, "L&yric"},       {efkAudio, "A&udio"},       {efkMci, "&MCI"},
    {efkExpression, "E&xpression"}, {efkChord, "Ch&ord"},   {efkHairpin, "Ha&irpin"},
};

// The control of a page property by role and index; 0 when none.
int ControlOf(EEvtFilterPropRole role, int index)
{
    // Controls are found through the property table, so layout, binding and enabling agree on the
    // ids. The first match wins.
    for (int i = 0; i < kEvtFilterPropCount; ++i) {
        const SEvtFilterPropInfo& info = GetEvtFilterPropInfo(i);
        if (info.role == role && info.index == index)
            return info.control;
    }
    return 0;
}

} // namespace

QString EvtFilterSheetTitle(int slot)
{
    static const char* const kWords[] = {"Select Some", "Search", "Replace"};
    // Any other slot gives an empty word, and the title ends after the dash.
    const char* word = slot >= 0 && slot < 3 ? kWords[slot] : "";
    return QStringLiteral("Event Filter - %1").arg(QString::fromUtf8(word));
}

CEvtFiltPropPage::CEvtFiltPropPage(CSeq* song, int slot)
    : CGenPropertyPage(kTemplateId, QStringLiteral("Event Filter")), m_song(song), m_slot(slot)
{
    AddStatic(-1, QStringLiteral("All Non-Special Events"), CRect(7, 4, 200, 20));
    AddStatic(-1, QStringLiteral("Include:"), CRect(7, 22, 95, 38));
    AddStatic(-1, QStringLiteral("Min"), CRect(222, 22, 300, 38));
    AddStatic(-1, QStringLiteral("Max"), CRect(307, 22, 385, 38));
    // Each range takes a line of 24 pixels and each kind adds a gap of 4; the kind's check box
    // shares the line of its first range. Note's three ranges stand at 40, 64 and 88, so KeyAft
    // starts at 116.
    int y = 40;
    for (const SKindRows& k : kChannelKinds) {
        AddCheckBox(ControlOf(efpInclude, k.kind), QString::fromUtf8(k.title), CRect(7, y, 95, y + 20));
        for (const auto& r : k.ranges) {
            if (r.range < 0)
                break;
            AddStatic(-1, QString::fromUtf8(r.label), CRect(100, y + 3, 165, y + 19));
            AddCheckBox(ControlOf(efpExclude, r.range), QStringLiteral("exc"), CRect(168, y, 218, y + 20));
            AddEdit(ControlOf(efpMin, r.range), CRect(222, y, 300, y + 21));
            AddEdit(ControlOf(efpMax, r.range), CRect(307, y, 385, y + 21));
            y += 24;
        }
        y += 4;
    }
    int x = 405;
    AddStatic(-1, QStringLiteral("Min"), CRect(x + 70, 22, x + 130, 38));
    AddStatic(-1, QStringLiteral("Max"), CRect(x + 135, 22, x + 195, 38));
    const struct {
        int range;
        const char* label;
    } common[] = {{efrChannel, "C&hannel:"}, {efrBeat, "&Beat:"}, {efrTick, "Tic&k:"}};
    int cy = 40;
    for (const auto& c : common) {
        QLineEdit* low = AddEdit(ControlOf(efpMin, c.range), CRect(x + 70, cy, x + 130, cy + 21));
        AddEdit(ControlOf(efpMax, c.range), CRect(x + 135, cy, x + 195, cy + 21));
        AddBuddyLabel(this, QString::fromUtf8(c.label), CRect(x, cy + 3, x + 68, cy + 19), low);
        cy += 26;
    }
    cy += 10;
    AddStatic(-1, QStringLiteral("\"Special\" Events"), CRect(x, cy, x + 195, cy + 16));
    cy += 20;
    for (size_t i = 0; i < sizeof kSpecialKinds / sizeof kSpecialKinds[0]; ++i) {
        int col = static_cast<int>(i % 2), row = static_cast<int>(i / 2);
        AddCheckBox(ControlOf(efpInclude, kSpecialKinds[i].kind), QString::fromUtf8(kSpecialKinds[i].title),
                    CRect(x + col * 100, cy + row * 22, x + col * 100 + 98, cy + row * 22 + 20));
    }
    // Nine boxes in two columns fill five rows of 22 pixels. A tenth would still fit; an eleventh
    // needs a larger factor here.
    cy += 5 * 22 + 12;
    AddButton(kAllId, QStringLiteral("All"), CRect(x, cy, x + 90, cy + 24));
    AddButton(kNoneId, QStringLiteral("None"), CRect(x + 100, cy, x + 190, cy + 24));
    // The height follows the taller of the two columns.
    SetClientSize(x + 205, std::max(y, cy + 30) + 4);

    // Binds by the same table that gave the controls their ids, so a property added there also
    // needs a control made above.
    for (int i = 0; i < kEvtFilterPropCount; ++i)
        AddProperty(GetEvtFilterPropInfo(i).control, GetEvtFilterProp(i));
    LoadEvtFilterProps(m_slot);
}

bool CEvtFiltPropPage::OnInitDialog()
{
    // Loaded again because another page may have put its slot into the shared properties since the
    // constructor ran.
    LoadEvtFilterProps(m_slot);
    CGenPropertyPage::OnInitDialog();
    UpdateEnabling();
    // The include boxes are disabled on the replace page, so the focus is sent to the key's Min
    // field instead.
    if (m_slot == 2)
        if (QWidget* key = GetDlgItem(this, ControlOf(efpMin, efrKey)))
            key->setFocus();
    return true;
}

bool CEvtFiltPropPage::OnSetActive()
{
    // Must come before the base call, or the page could show, and later store, the values of the
    // slot that was loaded last.
    LoadEvtFilterProps(m_slot);
    bool ok = CGenPropertyPage::OnSetActive();
    UpdateEnabling();
    return ok;
}

bool CEvtFiltPropPage::OnApply()
{
    // When a field is refused, the slot keeps its old values and nothing is recorded.
    if (!UpdateData(true))
        return false;
    StoreEvtFilterProps(m_slot);
    // The script text is made from the slot, so it has to follow the store. Passing it through
    // "%s" keeps a percent sign in it from being read as a format.
    for (const std::string& form : EvtFilterScriptForms(m_slot))
        KspRecordText("%s", form.c_str());
    if (m_slot == 2) {
        // Replaced keys are spelled by the first entry of the song's meter and key map, or by key
        // 0 when there is no song, no map or an empty one.
        const CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
        SetReplaceKeySpellings(map && map->GetCount() > 0 ? map->GetEntry(0).key : 0);
    }
    return CGenPropertyPage::OnApply();
}

void CEvtFiltPropPage::Reload()
{
    LoadEvtFilterProps(m_slot);
    // Before the dialog is initialised there are no values to show, so only the properties are
    // loaded; the controls get them in OnInitDialog.
    if (IsInitialized())
        UpdateData(false);
    UpdateEnabling();
}

void CEvtFiltPropPage::SetSlot(int slot)
{
    // Values typed but not yet stored are overwritten by those of the new slot, so store them with
    // OnApply first if they are to be kept.
    m_slot = slot;
    Reload();
}

void CEvtFiltPropPage::UpdateEnabling()
{
    bool replace = m_slot == 2;
    auto enable = [this](int id, bool on) {
        if (QWidget* w = GetDlgItem(this, id))
            w->setEnabled(on);
    };
    // A kind's check box governs its ranges even on the replace page, where the box itself is
    // disabled. With Note checked in slot 2, Key Min and Max can be edited while "exc" and the
    // Note box cannot; with Note unchecked, all of its fields are disabled.
    for (const SKindRows& k : kChannelKinds) {
        auto* box = dynamic_cast<QCheckBox*>(GetDlgItem(this, ControlOf(efpInclude, k.kind)));
        bool included = box && box->isChecked();
        enable(ControlOf(efpInclude, k.kind), !replace);
        for (const auto& r : k.ranges) {
            if (r.range < 0)
                break;
            enable(ControlOf(efpExclude, r.range), included && !replace);
            enable(ControlOf(efpMin, r.range), included);
            enable(ControlOf(efpMax, r.range), included);
        }
    }
    for (const auto& s : kSpecialKinds)
        enable(ControlOf(efpInclude, s.kind), !replace);
    // Channel is left out on purpose of this list: its Min and Max stay usable in each slot.
    for (int range : {efrBeat, efrTick}) {
        enable(ControlOf(efpMin, range), !replace);
        enable(ControlOf(efpMax, range), !replace);
    }
    enable(kNoneId, !replace);
}

bool CEvtFiltPropPage::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED && (id == kAllId || id == kNoneId)) {
        // None does nothing on the replace page. The click still counts as handled.
        if (id == kNoneId && m_slot == 2)
            return true;
        // All passes 1, or -1 for the replace slot, and None passes 0. The reset changes the slot
        // itself, so Reload must follow to bring properties and controls into line.
        ResetEvtFilters(m_slot, id == kAllId ? (m_slot == 2 ? -1 : 1) : 0);
        Reload();
        return true;
    }
    bool handled = CGenPropertyPage::OnCommand(id, code, ctrl);
    for (const SKindRows& k : kChannelKinds)
        if (code == BN_CLICKED && id == ControlOf(efpInclude, k.kind)) {
            // A click on an include box is stored at once, without waiting for OnApply. If another
            // field is refused the slot stays as it was, but the enabling still follows the box.
            if (UpdateData(true))
                StoreEvtFilterProps(m_slot);
            UpdateEnabling();
        }
    return handled;
}
