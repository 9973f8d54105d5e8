/*
 * Edits one widget action through a group of controls whose visible members depend on the action's
 * kind. Read copies the action into members, Show sets up the controls from the kind's table row,
 * and the controls' signals write the user's input back to the members. Check and Apply then work
 * from those members, not from the controls. m_filling is set while the code itself changes
 * controls, so that their signals do not overwrite the members. Binding verbs are filled in by the
 * host and have to go back to it through ReadVerbs.
 */
#include "panels/dialogs/WidgetActionFields.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "panels/dialogs/FieldValue.h"
#include "panels/dialogs/PanelMessageBox.h"
#include "panels/model/Action.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"
#include "panels/model/Widget.h"
#include "panels/ui/PanelComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>

// After the code and the name come the channel flag and the label strings of the first combo,
// second combo, text edit and list; a label of 0 hides its control. The order is that of the kind
// combo, so moving a row changes what its indexes mean.
const SActionKindRow kActionKindRows[16] = {
    {kActSameAsAbove, 29148, false, 0, 0, 0, 0},
    {kActNone, 29131, false, 0, 0, 0, 0},
    {kActNote, 29096, true, 29108, 29109, 0, 0},
    {kActController, 29097, true, 29110, 29111, 0, 0},
    {kActPatch, 29098, true, 29112, 29113, 0, 0},
    {kActWheel, 29099, true, 29114, 0, 0, 0},
    {kActKeyAft, 29100, true, 29115, 29116, 0, 0},
    {kActChanAft, 29101, true, 29117, 0, 0, 0},
    {kActRpn, 29102, true, 29118, 29119, 0, 0},
    {kActNrpn, 29103, true, 29120, 29121, 0, 0},
    {kActSysxBank, 29104, false, 29122, 0, 0, 0},
    {kActSysxData, 29105, false, 0, 0, 29123, 0},
    {kActMci, 29106, false, 0, 0, 29124, 0},
    {kActBinding, 29126, false, 0, 0, 0, 29127},
    {kActKsp, 29128, false, 0, 0, 29129, 0},
    {kActTrackParam, 29150, false, 0, 29152, 0, 29151},
};

// An unknown code gives row 0, the same row as kActSameAsAbove.
int ActionKindRow(int32_t code)
{
    for (int i = 0; i < 16; ++i)
        if (kActionKindRows[i].code == code)
            return i;
    return 0;
}

namespace {
// Kind, channel, first and second must stay consecutive in both groups, because ControlOf finds
// them by adding to the kind's id.
enum : int {
    kPrimaryKind = 9045, kPrimaryChan, kPrimaryFirst, kPrimarySecond,
    kReturnKind = 9049, kReturnChan, kReturnFirst, kReturnSecond,
    kPrimaryChanLabel = 9053, kPrimaryFirstLabel, kPrimarySecondLabel,
    kReturnChanLabel = 9056, kReturnFirstLabel, kReturnSecondLabel,
    kPrimaryText = 9007, kReturnText = 9008, kPrimaryList = 9148, kReturnList = 9149,
};

QString Str(int id)
{
    return id ? PanelResString(id) : QString();
}

// A constant dependent's value as "%d", else the text.
std::string ConstantOrText(CDependent* dep, const char* text, bool* constant)
{
    *constant = dep && dep->IsConstant();
    // A missing dependent counts as not constant, and a null text reads as empty.
    if (*constant)
        return std::to_string(dep->GetValue());
    return text ? text : "";
}
} // namespace

// The controls are placed downwards from x, y, with y moved on after each row. The dialog becomes
// the section's QObject parent and so deletes it along with itself.
CActionSection::CActionSection(CDialog* dialog, bool primary, int x, int y) : QObject(dialog), m_dialog(dialog), m_primary(primary)
{
    const int lw = 70, cw = 200, h = 24;
    dialog->AddStatic(-1, primary ? QStringLiteral("Primary Action:") : QStringLiteral("Return Action at Minimum value, if different:"),
                      CRect(x, y, x + lw + cw, y + 18));
    y += 22;
    dialog->AddStatic(-1, primary ? QStringLiteral("&Kind:") : QStringLiteral("Kin&d:"), CRect(x, y + 4, x + lw, y + 20), SS_RIGHT);
    m_kind = dialog->AddCombo(primary ? kPrimaryKind : kReturnKind, CRect(x + lw + 4, y, x + lw + 4 + cw, y + h), false);
    y += h + 4;
    m_chanLabel = dialog->AddStatic(primary ? kPrimaryChanLabel : kReturnChanLabel,
                                    primary ? QStringLiteral("&Channel:") : QStringLiteral("Chann&el:"),
                                    CRect(x, y + 4, x + lw, y + 20), SS_RIGHT);
    m_chan = dialog->AddCombo(primary ? kPrimaryChan : kReturnChan, CRect(x + lw + 4, y, x + lw + 4 + cw, y + h), true);
    y += h + 4;
    m_firstLabel = dialog->AddStatic(primary ? kPrimaryFirstLabel : kReturnFirstLabel, QString(),
                                     CRect(x, y + 4, x + lw, y + 20), SS_RIGHT);
    // This combo, the text edit and the list share one rectangle. Show reveals at most one of
    // them, as no table row has more than one of their labels.
    m_firstCombo = dialog->AddCombo(primary ? kPrimaryFirst : kReturnFirst, CRect(x + lw + 4, y, x + lw + 4 + cw, y + h), true);
    // The text and the list lie over the first combo.
    m_textEdit = dialog->AddEdit(primary ? kPrimaryText : kReturnText, CRect(x + lw + 4, y, x + lw + 4 + cw, y + h));
    m_textEdit->setMaxLength(32767);
    // Of the host's list type, since the host fills it with the binding verbs.
    m_list = new CComboBox(dialog);
    SetDlgCtrlID(m_list, primary ? kPrimaryList : kReturnList);
    SetGroupStart(m_list, true);
    m_list->setGeometry(QRect(x + lw + 4, y, cw, h));
    y += h + 4;
    m_secondLabel = dialog->AddStatic(primary ? kPrimarySecondLabel : kReturnSecondLabel, QString(),
                                      CRect(x, y + 4, x + lw, y + 20), SS_RIGHT);
    m_secondCombo = dialog->AddCombo(primary ? kPrimarySecond : kReturnSecond, CRect(x + lw + 4, y, x + lw + 4 + cw, y + h), true);

    m_filling = true;
    // The primary section has no entry for row 0, so its combo index is the row less one:
    // kActNote, row 2, is entry 1.
    for (int row = primary ? 1 : 0; row < 16; ++row)
        m_kind->addItem(Str(kActionKindRows[row].nameId));
    m_filling = false;
    // Adding the first item to an empty combo selects it; connecting only now, with the flag as a
    // second guard, keeps that from reaching OnKind.
    QObject::connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int i) { OnKind(i); });
    QObject::connect(m_chan, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_filling)
            m_channel = t.toStdString();
    });
    QObject::connect(m_firstCombo, &QComboBox::currentTextChanged, this, [this](const QString&) { OnCombo(1); });
    QObject::connect(m_secondCombo, &QComboBox::currentTextChanged, this, [this](const QString&) { OnCombo(2); });
    QObject::connect(m_textEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_filling)
            m_text = ParseFieldText(t.toStdString(), kFieldMultiLine, 32768);
    });
    // The binding verbs use this list as well, so the kind is checked before a row is taken as a
    // track parameter. Index -1, sent when the list is cleared, is dropped.
    QObject::connect(m_list.data(), &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling && GetKindCode() == kActTrackParam && i >= 0)
            m_param = i;
    });
}

CActionSection::~CActionSection()
{
    ReadVerbs(false);
}

// Ends the host's use of the list. With chosen set the host receives m_verb to write the selection
// to; otherwise it gets null and m_verb keeps its value.
void CActionSection::ReadVerbs(bool chosen)
{
    if (!m_verbsFilled || !m_list)
        return;
    // Lowered first, so each fill is handed back once and repeated calls do nothing.
    m_verbsFilled = false;
    if (IPanelcraftHostApp* host = m_panel ? m_panel->GetHostApp() : nullptr)
        host->ReadBindingList(m_list, chosen ? &m_verb : nullptr);
}

// Loads the members and the kind combo only. OnKind is held off by m_filling, so the other
// controls keep their state until Show runs.
void CActionSection::Read(CAction& action, CPanel* panel, CWidget* widget)
{
    m_panel = panel;
    m_widget = widget;
    m_row = ActionKindRow(action.GetActionKind());
    // The primary combo cannot show row 0, so that row, which unknown codes also give, becomes
    // kActNone here.
    if (m_primary && m_row == 0)
        m_row = 1;
    m_channel = action.GetChannelText();
    bool constant = false;
    m_first = ConstantOrText(action.GetFirstDependent(), action.GetFirstText(), &constant);
    m_second = ConstantOrText(action.GetSecondDependent(), action.GetSecondText(), &constant);
    // The text kinds keep their text in the action's first value, and Apply passes m_text back in
    // that same place.
    m_text = GetKindCode() == kActSysxData || GetKindCode() == kActMci || GetKindCode() == kActKsp ? m_first : std::string();
    m_verb = action.GetVerb();
    m_param = action.GetTrackParam();
    m_filling = true;
    m_kind->setCurrentIndex(m_primary ? m_row - 1 : m_row);
    m_filling = false;
}

void CActionSection::OnKind(int index)
{
    if (m_filling || index < 0)
        return;
    // The reverse of the mapping in Read: primary entry 0 is row 1, return entry 0 is row 0.
    m_row = m_primary ? index + 1 : index;
    Show();
}

void CActionSection::OnCombo(int which)
{
    if (m_filling)
        return;
    QComboBox* combo = which == 1 ? m_firstCombo : m_secondCombo;
    std::string& text = which == 1 ? m_first : m_second;
    const int index = combo->currentIndex();
    // An editable combo keeps its current index while other text is typed, so the entry's text has
    // to equal the typed one before the index is used.
    const std::string typed = combo->currentText().toStdString();
    // An entry of the name list stands for its number.
    if (index >= m_variables && index < combo->count() && combo->itemText(index).toStdString() == typed) {
        const std::vector<int>& numbers = Numbers(which);
        // The variables come first and have no number: with 3 variables, index 5 takes numbers[2].
        const int at = index - m_variables;
        if (at >= 0 && at < int(numbers.size())) {
            text = std::to_string(numbers[size_t(at)]);
            return;
        }
    }
    text = typed;
}

// To be called with m_filling set, as Show does. The text argument refers to m_first or m_second,
// and the signals from clearing and selecting would otherwise make OnCombo overwrite it.
void CActionSection::FillNames(QComboBox* combo, int which, const std::string& text)
{
    // The entries go in at once with the combo's updates held: an instrument's RPN list alone
    // has 16384 names.
    QStringList entries;
    Numbers(which).clear();
    // One count serves both combos, since each fill puts the same panel variables first.
    m_variables = 0;
    if (m_panel)
        for (int i = 0; i < m_panel->GetVariableCount(); ++i)
            if (CVariable* v = m_panel->GetVariableAt(i)) {
                entries << QString::fromUtf8(v->GetName());
                ++m_variables;
            }
    // The instrument of the widget's track, or the default one.
    CInstrument* instrument = nullptr;
    int bank = -1, patch = -1;
    // Without a panel, song or track the bank and patch stay -1 and the default instrument
    // supplies the names.
    CTrack* track = m_panel && m_panel->GetSeq() && m_track >= 0 ? m_panel->GetSeq()->GetTrack(m_track) : nullptr;
    if (track) {
        instrument = GetAssignedInstrument(track->GetPort(), track->GetChannel());
        bank = track->GetBank();
        patch = track->GetPatch();
    }
    if (!instrument)
        instrument = GetDefaultInstrument();
    // Entry and number are added together, so entry m_variables + i belongs to Numbers(which)[i].
    // Numbered lists show the number in front, as in "7-Name".
    auto addList = [&](CNameList* list, bool numbered) {
        if (!list)
            return;
        int pos = -1, n = 0;
        const char* name = nullptr;
        while (list->EnumItems(pos, n, name)) {
            entries << (numbered ? QString::number(unsigned(n)) + QLatin1Char('-') + QString::fromUtf8(name)
                                 : QString::fromUtf8(name));
            Numbers(which).push_back(n);
        }
    };
    const int32_t code = GetKindCode();
    if (instrument && which == 1) {
        switch (code) {
        case kActRpn: addList(instrument->GetRpnNames(), true); break;
        case kActNrpn: addList(instrument->GetNrpnNames(), true); break;
        case kActNote:
        case kActKeyAft: addList(instrument->GetNoteNames(bank, patch), false); break;
        case kActController: addList(instrument->GetControllerNames(), false); break;
        case kActPatch: {
            const CDict<int, CNameList*>& banks = instrument->GetBankPatchLists();
            for (int i = 0; i < banks.GetCount(); ++i) {
                // The table's keys hold the bank with the any-patch half; -1 is any bank.
                const int b = CInstrument::KeyBank(banks.GetKeyAt(i));
                // Skipped before either list grows, which keeps entries and numbers in step.
                if (b < 0 || !banks.GetValueAt(i))
                    continue;
                entries << QString::number(unsigned(b)) + QLatin1Char('-') +
                               QString::fromStdString(banks.GetValueAt(i)->GetName());
                // The bank's number, not its text: a chosen entry must not compile as a subtraction.
                Numbers(which).push_back(b);
            }
            break;
        }
        default: break;
        }
    } else if (instrument && which == 2 && code == kActPatch) {
        // The patch names depend on the bank in m_first. An empty bank gives -1; a text that does
        // not begin with a number, such as a variable's name, gives 0 through atoi.
        int b = -1;
        if (!m_first.empty())
            b = std::atoi(m_first.c_str());
        addList(instrument->GetPatchNames(b), false);
    }
    combo->setUpdatesEnabled(false);
    combo->clear();
    combo->addItems(entries);
    combo->setUpdatesEnabled(true);
    // The constant's entry selected, else its number added; else the text typed.
    const QString qtext = QString::fromStdString(text);
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "64" is looked up by value, while "64+x" goes on to the
    // search by text.
    const bool isNumber = !text.empty() && end && *end == 0;
    int select = -1;
    // The entry shown may be a name while the member keeps the number. If a number is listed
    // twice, the later entry is selected.
    if (isNumber)
        for (size_t i = 0; i < Numbers(which).size(); ++i)
            if (Numbers(which)[i] == number)
                select = m_variables + int(i);
    if (select < 0)
        select = combo->findText(qtext);
    if (select >= 0) {
        combo->setCurrentIndex(select);
    } else {
        // No entry chosen: Down then reaches the first one.
        combo->setCurrentIndex(-1);
        combo->setEditText(qtext);
    }
}

void CActionSection::Show()
{
    const SActionKindRow& row = kActionKindRows[m_row];
    m_filling = true;
    m_chanLabel->setVisible(row.channel);
    m_chan->setVisible(row.channel);
    m_chan->setEnabled(row.channel);
    if (row.channel) {
        m_chan->clear();
        if (m_panel)
            for (int i = 0; i < m_panel->GetVariableCount(); ++i)
                if (CVariable* v = m_panel->GetVariableAt(i))
                    m_chan->addItem(QString::fromUtf8(v->GetName()));
        const QString chan = QString::fromStdString(m_channel);
        // A channel that is no variable's name, such as a plain number, gets an entry of its own
        // so that it can be selected.
        if (m_chan->findText(chan) < 0 && !chan.isEmpty())
            m_chan->addItem(chan);
        m_chan->setCurrentIndex(m_chan->findText(chan));
        if (chan.isEmpty())
            m_chan->setEditText(QString());
    }
    // One label serves the three controls that share the rectangle, and takes the string of
    // whichever the row uses.
    const int firstLabel = row.textLabelId ? row.textLabelId : row.listLabelId ? row.listLabelId : row.firstLabelId;
    m_firstLabel->setText(Str(firstLabel));
    m_firstLabel->setVisible(firstLabel != 0);
    m_firstCombo->setVisible(row.firstLabelId != 0);
    m_firstCombo->setEnabled(row.firstLabelId != 0);
    m_textEdit->setVisible(row.textLabelId != 0);
    m_textEdit->setEnabled(row.textLabelId != 0);
    m_list->setVisible(row.listLabelId != 0);
    m_list->setEnabled(row.listLabelId != 0);
    m_secondLabel->setText(Str(row.secondLabelId));
    m_secondLabel->setVisible(row.secondLabelId != 0);
    m_secondCombo->setVisible(row.secondLabelId != 0);
    m_secondCombo->setEnabled(row.secondLabelId != 0);
    if (row.firstLabelId)
        FillNames(m_firstCombo, 1, m_first);
    if (row.secondLabelId)
        FillNames(m_secondCombo, 2, m_second);
    if (row.textLabelId)
        m_textEdit->setText(QString::fromStdString(FormatFieldText(m_text, kFieldMultiLine)));
    // The verbs of an earlier fill are given back before the list changes.
    ReadVerbs(false);
    if (row.listLabelId) {
        m_list->clear();
        if (row.code == kActTrackParam) {
            for (int i = 0; i < kTrackParamCount; ++i)
                m_list->addItem(Str(kStrTrackParamFirst + i));
            // A parameter outside the list selects the first entry.
            m_list->setCurrentIndex(m_param >= 0 && m_param < kTrackParamCount ? m_param : 0);
        } else if (row.code == kActBinding) {
            if (IPanelcraftHostApp* host = m_panel ? m_panel->GetHostApp() : nullptr) {
                host->FillBindingList(m_list, m_verb);
                // Notes that the host still has to get the list back, which the next Show, an
                // Apply of the binding kind or the destructor sees to.
                m_verbsFilled = true;
            }
        }
    }
    m_filling = false;
}

// Answers 0 when the texts pass, else the number of the first field that fails: 2 for the channel,
// 3 for the first value, 4 for the second. ControlOf turns that number into a control id. Only
// fields the kind uses are looked at, and kinds without such checks pass.
int CActionSection::Check(CAction& action)
{
    switch (GetKindCode()) {
    case kActNote:
    case kActController:
    case kActPatch:
    case kActKeyAft:
    case kActRpn:
    case kActNrpn:
        if (!action.CheckText(m_channel.c_str(), 0))
            return 2;
        if (!action.CheckText(m_first.c_str(), 1))
            return 3;
        if (!action.CheckText(m_second.c_str(), 1))
            return 4;
        return 0;
    case kActWheel:
    case kActChanAft:
        if (!action.CheckText(m_channel.c_str(), 0))
            return 2;
        return action.CheckText(m_first.c_str(), 1) ? 0 : 3;
    case kActSysxBank: return action.CheckText(m_first.c_str(), 1) ? 0 : 3;
    case kActTrackParam: return action.CheckText(m_second.c_str(), 1) ? 0 : 4;
    default: return 0;
    }
}

// In the primary section field 3 is 9045 + 2 = 9047, the first combo; in the return section field
// 2 is 9050, the channel. Numbers outside 1 to 4 give the kind combo.
int CActionSection::ControlOf(int field) const
{
    const int base = m_primary ? kPrimaryKind : kReturnKind;
    return field >= 1 && field <= 4 ? base + field - 1 : base;
}

// Hands over only what the kind uses, with null or 0 for the rest, so leftovers from a kind shown
// earlier do not get into the action. The result is the one CAction::Set gives.
int CActionSection::Apply(CAction& action)
{
    const int32_t code = GetKindCode();
    switch (code) {
    case kActSysxBank: return action.Set(code, nullptr, m_first.c_str(), nullptr, 0, 0);
    case kActMci:
    case kActSysxData:
    case kActKsp: return action.Set(code, nullptr, m_text.c_str(), nullptr, 0, 0);
    case kActNote:
    case kActController:
    case kActPatch:
    case kActKeyAft:
    case kActRpn:
    case kActNrpn: return action.Set(code, m_channel.c_str(), m_first.c_str(), m_second.c_str(), 0, 0);
    case kActWheel:
    case kActChanAft: return action.Set(code, m_channel.c_str(), m_first.c_str(), nullptr, 0, 0);
    // The verb is read before Set because ReadVerbs writes m_verb. If the host never filled the
    // list, the verb loaded by Read goes back unchanged.
    case kActBinding: ReadVerbs(true); return action.Set(code, nullptr, nullptr, nullptr, m_verb, 0);
    case kActTrackParam: return action.Set(code, nullptr, nullptr, m_second.c_str(), 0, m_param);
    default: return action.Set(code, nullptr, nullptr, nullptr, 0, 0);
    }
}
