/*
 * Shows the full property dialog of one widget and writes the result back as one undo step. Plain
 * fields travel as records that the base dialog holds; style, alias, addresses and the two action
 * sections live in members kept current by signal handlers. After the field check passes,
 * EditPanelWidgetProperties applies everything in a fixed order between SetReady(false) and
 * SetReady(true). A change of style replaces the widget with a new one, so the later steps work on
 * the target and not on the widget passed in.
 */
#include "panels/dialogs/WidgetPropsDlg.h"

#include "panels/dialogs/PanelDialog.h"
#include "panels/dialogs/PanelMessageBox.h"
#include "panels/dialogs/WidgetActionFields.h"
#include "panels/model/Action.h"
#include "panels/model/Cluster.h"
#include "panels/model/ExprError.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelUndoHistory.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/Variable.h"
#include "panels/model/Widget.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <climits>
#include <memory>

namespace {
// The records take values for the number fields but a pointer for the label, so the label string
// must outlive the dialog. The widget must have a control, which EditPanelWidgetProperties tests
// first.
std::vector<SPanelDlgItem> Records(CWidget* widget, std::string* label)
{
    CWidgetCtl* ctl = widget->GetCtl();
    int32_t x = 0, y = 0, w = 0, h = 0, mn = 0, mx = 0, init = 0, spring = 0;
    ctl->GetPos(&x, &y);
    ctl->GetSize(&w, &h);
    ctl->GetRange(&mn, &mx, &init, &spring);
    // A cluster is never smaller than its children's extent.
    int minW = 4, minH = 4;
    SPanelRect bounds;
    if (widget->GetChildCount() > 0 && widget->GetBounds(&bounds)) {
        minW = std::max(minW, int(bounds.Width()));
        minH = std::max(minH, int(bounds.Height()));
    }
    std::vector<SPanelDlgItem> r;
    SPanelDlgItem text{kPropLabel, kFieldText, 0, label, nullptr, 0, 256};
    r.push_back(text);
    r.push_back({kPropBorder, kFieldCheck, ctl->HasBorder() ? 1 : 0, nullptr, nullptr, 0, 0});
    r.push_back({kPropShowLabel, kFieldCheck, ctl->GetShowLabelFlag() ? 1 : 0, nullptr, nullptr, 0, 0});
    r.push_back({kPropShowValue, kFieldCheck, ctl->ShowsValue() ? 1 : 0, nullptr, nullptr, 0, 0});
    // For a radio group the last two numbers are the first and last control id, and the value is
    // the position in the group: 0 is track, 1 is port. EditPanelWidgetProperties tests for that
    // 1.
    r.push_back({kPropTrackRadio, kFieldRadio, widget->IsPortAddressed() ? 1 : 0, nullptr, nullptr, kPropTrackRadio, kPropPortRadio});
    r.push_back({kPropX, kFieldInt, x, nullptr, nullptr, 0, 32767});
    r.push_back({kPropY, kFieldInt, y, nullptr, nullptr, 0, 32767});
    r.push_back({kPropWidth, kFieldInt, w, nullptr, nullptr, minW, 32767});
    r.push_back({kPropHeight, kFieldInt, h, nullptr, nullptr, minH, 32767});
    r.push_back({kPropMin, kFieldInt, mn, nullptr, nullptr, INT_MIN, INT_MAX});
    r.push_back({kPropMax, kFieldInt, mx, nullptr, nullptr, INT_MIN, INT_MAX});
    r.push_back({kPropInitial, kFieldInt, init, nullptr, nullptr, INT_MIN, INT_MAX});
    r.push_back({kPropSpring, kFieldCheck, spring ? 1 : 0, nullptr, nullptr, 0, 0});
    return r;
}

class CWidgetPropsDlg : public CPanelDialog {
public:
    CWidgetPropsDlg(QWidget* parent, CPanel* panel, CWidget* widget, std::string* label)
        : CPanelDialog(0, parent, panel->GetSeq(), Records(widget, label)), m_panel(panel), m_widget(widget)
    {
        setWindowTitle(QStringLiteral("Widget Properties"));
        const int lw = 70;
        int y = 8;
        // Captures y by reference, so a call lands on the current line and the caller moves y on.
        // At x 8 the label covers 8 to 78 and a field of width 160 covers 82 to 242.
        auto row = [&](int id, const char* text, int x, int width, bool combo, bool editable = false) {
            AddStatic(-1, QString::fromUtf8(text), CRect(x, y + 4, x + lw, y + 20), SS_RIGHT);
            if (combo)
                AddCombo(id, CRect(x + lw + 4, y, x + lw + 4 + width, y + 24), editable);
            else
                AddEdit(id, CRect(x + lw + 4, y, x + lw + 4 + width, y + 24));
        };
        row(kPropStyle, "&Style:", 8, 160, true);
        y += 30;
        row(kPropLabel, "&Label:", 8, 200, false);
        y += 30;
        row(kPropAlias, "&Alias:", 8, 200, true, true);
        y += 30;
        AddCheckBox(kPropBorder, QStringLiteral("Show Bo&rder"), CRect(8, y, 120, y + 22));
        AddCheckBox(kPropShowLabel, QStringLiteral("Show La&bel"), CRect(124, y, 224, y + 22));
        AddCheckBox(kPropShowValue, QStringLiteral("Show &Value"), CRect(228, y, 330, y + 22));
        y += 30;
        AddRadio(kPropTrackRadio, QStringLiteral("Automate in &Track:"), CRect(8, y, 150, y + 22), true);
        AddCombo(kPropTrack, CRect(154, y, 330, y + 24), true);
        y += 30;
        AddRadio(kPropPortRadio, QStringLiteral("Direct to &Port:"), CRect(8, y, 150, y + 22), false);
        AddCombo(kPropPort, CRect(154, y, 330, y + 24), true);
        y += 34;
        const int top = y;
        row(kPropX, "&X:", 8, 70, false);
        row(kPropWidth, "&Width:", 170, 70, false);
        y += 30;
        row(kPropY, "&Y:", 8, 70, false);
        row(kPropHeight, "&Height:", 170, 70, false);
        y += 34;
        row(kPropMin, "Mi&n:", 8, 70, false);
        row(kPropMax, "&Max:", 170, 70, false);
        y += 30;
        row(kPropInitial, "&Initial:", 8, 70, false);
        AddCheckBox(kPropSpring, QStringLiteral("Spring-l&oaded"), CRect(178, y, 330, y + 22));
        y += 34;
        (void)top;
        m_primary = new CActionSection(this, true, 350, 8);
        m_return = new CActionSection(this, false, 350, 160);
        // y is 320 by now, so the buttons lie at 290 to 314, beside the line of the initial value,
        // and the window is 324 high.
        AddButton(IDOK, PanelResString(kStrPanelOkText), CRect(400, y - 30, 480, y - 6), true);
        AddButton(IDCANCEL, PanelResString(kStrPanelCancelText), CRect(486, y - 30, 566, y - 6));
        AddButton(kPanelDlgHelpId, PanelResString(kStrPanelHelpText), CRect(572, y - 30, 652, y - 6));
        SetClientSize(660, y + 4);
    }

    int m_type = 0;
    std::string m_alias, m_trackText, m_portText;
    int m_trackNumber = -1, m_portNumber = 0;
    CActionSection* m_primary;
    CActionSection* m_return;

protected:
    // The address texts must be set before FillAddressCombos selects by them, and a section must
    // be read before it is shown. Handlers are connected after the starting selections, so that
    // filling the controls does not count as a change by the user.
    bool OnInitDialog() override
    {
        CPanelDialog::OnInitDialog();
        CWidget* w = m_widget;
        m_type = w->GetCtl()->GetType();
        m_alias = w->GetValueText();
        m_trackText = w->IsPortAddressed() ? std::string() : w->GetTrackText();
        m_portText = w->IsPortAddressed() ? w->GetPortText() : std::string();
        m_trackNumber = w->IsPortAddressed() ? 1 : w->GetTrackNumber();
        // Style: every registered type by its id; a filled cluster and the root keep theirs.
        auto* style = qobject_cast<QComboBox*>(GetDlgItem(this, kPropStyle));
        // An unregistered type still adds a blank entry, because the list position itself is the
        // type id that goes into m_type.
        for (int type = 0; type < CWidgetCtlFactory::GetCount(); ++type) {
            CWidgetCtlFactory* f = CWidgetCtlFactory::Lookup(type);
            style->addItem(f ? QString::fromUtf8(f->GetTypeName()) : QString());
        }
        style->setCurrentIndex(m_type);
        const bool cluster = m_type == kWidgetCluster;
        // A new style means a new widget and the deletion of this one, and
        // EditPanelWidgetProperties does not move children over.
        style->setEnabled(!cluster || (w->GetChildCount() == 0 && w != m_panel->GetRootCluster()));
        QObject::connect(style, &QComboBox::currentIndexChanged, this, [this](int i) {
            if (i >= 0)
                m_type = i;
        });
        // Track and port lists after the panel's variable names.
        FillAddressCombos();
        auto* alias = qobject_cast<QComboBox*>(GetDlgItem(this, kPropAlias));
        alias->addItems(VariableNames());
        if (alias->findText(QString::fromStdString(m_alias)) < 0 && !m_alias.empty())
            alias->addItem(QString::fromStdString(m_alias));
        // Qt selects the first entry when items go into an empty combo, so the index is set in
        // either case; -1 for an empty alias selects nothing.
        alias->setCurrentIndex(alias->findText(QString::fromStdString(m_alias)));
        if (m_alias.empty())
            alias->setEditText(QString());
        QObject::connect(alias, &QComboBox::currentTextChanged, this,
                         [this](const QString& t) { m_alias = t.left(255).toStdString(); });
        for (int id : {kPropTrackRadio, kPropPortRadio})
            QObject::connect(qobject_cast<QRadioButton*>(GetDlgItem(this, id)), &QRadioButton::toggled, this,
                             [this](bool) { EnableAddress(); });
        EnableAddress();
        const int track = w->IsPortAddressed() ? -1 : w->GetTrackIndex();
        m_primary->SetTrack(track);
        m_return->SetTrack(track);
        m_primary->Read(w->GetFirstAction(), m_panel, w);
        m_return->Read(w->GetSecondAction(), m_panel, w);
        m_primary->Show();
        m_return->Show();
        return true;
    }

    bool CheckOwnFields() override
    {
        // The alias and the address are checked through the first action, though neither is that
        // action's text. The last argument is 0 where an empty text may pass and 1 where it may
        // not.
        CWidget* w = m_widget;
        // a. The alias is a formula or an expression, or nothing.
        if (!w->GetFirstAction().CheckText(m_alias.c_str(), 0)) {
            ShowExprErrorBox(kPropAlias);
            return false;
        }
        const bool port = PortMode();
        // b. A track parameter needs a track.
        if (port && (IsTrackParameterKind(m_primary->GetKindCode()) || IsTrackParameterKind(m_return->GetKindCode()))) {
            MessageBoxText(this, PanelResString(kStrNeedsTrack), PanelResString(kStrErrorCaption), MB_ICONERROR);
            FocusAndSelect(kPropTrackRadio);
            return false;
        }
        // c. The track or port text; required when an action records.
        const bool required = IsRecordableActionKind(m_primary->GetKindCode()) || IsRecordableActionKind(m_return->GetKindCode());
        // Only the address of the chosen mode is checked; the other one is cleared when the dialog
        // is applied.
        const std::string& address = port ? m_portText : m_trackText;
        if (!w->GetFirstAction().CheckText(address.c_str(), required ? 1 : 0)) {
            ShowExprErrorBox(port ? kPropPort : kPropTrack);
            return false;
        }
        // d. The initial value lies between Min and Max, in either order.
        int32_t mn = 0, mx = 0, init = 0;
        // If one of the fields does not parse, the order test is skipped. With Min 127 and Max 0,
        // an initial value of 64 passes and 200 fails.
        const bool read = ReadInt(kPropMin, &mn) && ReadInt(kPropMax, &mx) && ReadInt(kPropInitial, &init);
        if (read && (init < std::min(mn, mx) || init > std::max(mn, mx))) {
            MessageBoxText(this, PanelResString(kStrInitialOutsideRange), PanelResString(kStrErrorCaption), MB_ICONERROR);
            FocusAndSelect(kPropInitial);
            return false;
        }
        // e. The action sections, the primary one first.
        for (CActionSection* s : {m_primary, m_return}) {
            CAction& action = s == m_primary ? w->GetFirstAction() : w->GetSecondAction();
            if (const int field = s->Check(action)) {
                ShowExprErrorBox(s->ControlOf(field));
                return false;
            }
        }
        return true;
    }

public:
    bool PortMode() { return qobject_cast<QRadioButton*>(GetDlgItem(this, kPropPortRadio))->isChecked(); }

private:
    bool ReadInt(int id, int32_t* v)
    {
        auto* e = qobject_cast<QLineEdit*>(GetDlgItem(this, id));
        return e && ParseFieldValue(e->text().toUtf8().constData(), kFieldInt, v, INT_MIN, INT_MAX);
    }
    // The formula check's message; in the failing combo the text from the error to the end of
    // its token is selected.
    void ShowExprErrorBox(int id)
    {
        // GetExprErrorId takes nothing that names a check, so this must run before another text is
        // checked. 0 means the error has no message of its own, and the general one is shown.
        const int message = GetExprErrorId();
        MessageBoxText(this, message ? PanelResString(message) : PanelResString(kStrPanelInvalidValue),
                       PanelResString(kStrErrorCaption), MB_ICONERROR);
        int offset = -1, end = -1;
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(this, id));
        if (combo && combo->lineEdit() && GetExprError(&offset, &end) && offset >= 0 && end > offset) {
            QLineEdit* edit = combo->lineEdit();
            // Runs from the event loop once the present handler has returned, hence the captures
            // by copy. With edit as context, Qt drops the call if the control is deleted first.
            // Offsets 4 and 7 select 3 characters from position 4.
            QTimer::singleShot(0, edit, [edit, offset, end] {
                edit->setFocus();
                edit->setSelection(offset, end - offset);
            });
            return;
        }
        FocusAndSelect(id);
    }
    QStringList VariableNames() const
    {
        // Null variables are skipped, so the length of this list, and not GetVariableCount, tells
        // where the numbers begin in the address combos.
        QStringList names;
        for (int i = 0; i < m_panel->GetVariableCount(); ++i)
            if (CVariable* v = m_panel->GetVariableAt(i))
                names << QString::fromUtf8(v->GetName());
        return names;
    }
    void FillAddressCombos()
    {
        // Both combos hold the variable names first and the numbered entries after them. The
        // number of an entry is found at its index minus the count of names: with 3 variables and
        // tracks 1, 2 and 5, entry 5 is m_trackNumbers[2], track 5.
        auto* track = qobject_cast<QComboBox*>(GetDlgItem(this, kPropTrack));
        auto* port = qobject_cast<QComboBox*>(GetDlgItem(this, kPropPort));
        const QStringList vars = VariableNames();
        // Each list goes in at once with the combo's updates held (256 tracks).
        QStringList entries = vars;
        m_trackNumbers.clear();
        if (CSeq* song = m_panel->GetSeq()) {
            const CDict<int, CTrack*>& tracks = song->GetTracks();
            for (int i = 0; i < tracks.GetCount(); ++i) {
                const int n = tracks.GetKeyAt(i) + 1;
                entries << QString::number(n) + QLatin1String(": ") + QString::fromUtf8(tracks.GetValueAt(i)->GetName());
                m_trackNumbers.push_back(n);
            }
        }
        FillHeld(track, entries);
        entries = vars;
        m_portNumbers.clear();
        IPanelcraftHostApp* host = m_panel->GetHostApp();
        const int audio = host ? host->GetAudioPortCount() : 0, midi = host ? host->GetMidiOutPortCount() : 0;
        // Audio ports get negative numbers, MIDI outputs count from 0. Labels restart at 1 for
        // MIDI, so 2 audio and 2 MIDI ports read 1, 2, 1, 2 but stand for -2, -1, 0, 1.
        for (int i = 0; i < audio; ++i) {
            entries << QString::number(i + 1) + QLatin1String(": ") + QString::fromStdString(host->GetPortName(i - audio));
            m_portNumbers.push_back(i - audio);
        }
        for (int i = 0; i < midi; ++i) {
            entries << QString::number(i + 1) + QLatin1String(": ") + QString::fromStdString(host->GetPortName(i));
            m_portNumbers.push_back(i);
        }
        FillHeld(port, entries);
        Select(track, int(vars.size()), m_trackNumbers, m_trackText);
        Select(port, int(vars.size()), m_portNumbers, m_portText);
        const int nVars = int(vars.size());
        // Connected after Select, so opening the dialog does not run Show on sections that have
        // not been read yet. nVars is copied because vars ends with this function.
        QObject::connect(track, &QComboBox::currentTextChanged, this, [this, track, nVars](const QString& t) {
            m_trackText = EntryText(track, nVars, m_trackNumbers, t);
            // Turns the track number into an index: "5" gives 4. A variable name such as "Vol"
            // gives 0 from atoi and so -1, no track.
            const int index = std::atoi(m_trackText.c_str()) - 1;
            m_primary->SetTrack(index);
            m_return->SetTrack(index);
            m_primary->Show();
            m_return->Show();
        });
        QObject::connect(port, &QComboBox::currentTextChanged, this,
                         [this, port, nVars](const QString& t) { m_portText = EntryText(port, nVars, m_portNumbers, t); });
    }
    static void FillHeld(QComboBox* combo, const QStringList& entries)
    {
        combo->setUpdatesEnabled(false);
        combo->addItems(entries);
        combo->setUpdatesEnabled(true);
    }
    // A chosen entry after the variable names stands for its number.
    static std::string EntryText(QComboBox* combo, int vars, const std::vector<int>& numbers, const QString& typed)
    {
        // While a text is typed, currentIndex can still point at an earlier entry, so the entry's
        // text must match too. A variable name lies below vars and is returned as text, as is an
        // entry that Select added at the end.
        const int i = combo->currentIndex();
        if (i >= vars && i - vars < int(numbers.size()) && combo->itemText(i) == typed)
            return std::to_string(numbers[size_t(i - vars)]);
        return typed.toStdString();
    }
    static void Select(QComboBox* combo, int vars, const std::vector<int>& numbers, const std::string& text)
    {
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // Only a text that is a number throughout is looked up; "5" finds "5: Bass". Track 9 in a
        // song without it falls through and is added as the plain entry "9".
        if (!text.empty() && end && *end == 0) {
            for (size_t i = 0; i < numbers.size(); ++i)
                if (numbers[i] == n) {
                    combo->setCurrentIndex(vars + int(i));
                    return;
                }
        }
        const QString t = QString::fromStdString(text);
        if (!t.isEmpty() && combo->findText(t) < 0)
            combo->addItem(t);
        combo->setCurrentIndex(combo->findText(t));
        if (t.isEmpty())
            combo->setEditText(QString());
    }
    void EnableAddress()
    {
        const bool port = PortMode();
        GetDlgItem(this, kPropTrack)->setEnabled(!port);
        GetDlgItem(this, kPropPort)->setEnabled(port);
    }

    CPanel* m_panel;
    CWidget* m_widget;
    std::vector<int> m_trackNumbers, m_portNumbers;
};
} // namespace

bool EditPanelWidgetProperties(QWidget* parent, CPanel* panel, CPanelUndoHistory* history, CWidget* widget)
{
    if (!panel || !widget || !widget->GetCtl())
        return false;
    const char* oldLabel = widget->GetCtl()->GetText();
    // Declared before the dialog, and so destroyed after it, because the dialog's label record
    // points at this string.
    std::string label = oldLabel ? oldLabel : "";
    CWidgetPropsDlg dlg(parent, panel, widget, &label);
    if (dlg.Run() != IDOK)
        return false;
    const std::vector<SPanelDlgItem>& r = dlg.Items();
    auto value = [&](int id) {
        for (const SPanelDlgItem& item : r)
            if (item.id == id)
                return item.value;
        return 0;
    };

    // Every return from here on must call SetReady(true) first.
    panel->SetReady(false);
    // Made while the widget is still unchanged; Complete follows after the last change.
    auto undo = std::make_unique<CPanelUndoEditProperties>(panel, widget);
    // Marks the old area; the rectangle may change below, and the new one is marked at the end.
    if (IPanelWindow* window = panel->GetPanelWnd())
        window->Invalidate(widget->GetCtl()->GetRect(), true);
    CWidget* target = widget;
    if (dlg.m_type != widget->GetCtl()->GetType()) {
        // A new widget of the chosen type in the same cluster, under the old identifier and
        // foreground colour.
        CWidget* made = CWidgetCtlFactory::CreateWidget(dlg.m_type, panel, widget->GetParent());
        if (!made) {
            panel->SetReady(true);
            return false;
        }
        made->SetId(widget->GetId());
        widget->SetId(0);
        made->GetCtl()->SetForeColor(widget->GetCtl()->GetForeColor());
        // Copied before Apply, which then sets the section's texts on top; the old widget must
        // still exist here.
        made->GetFirstAction().CopyFrom(&widget->GetFirstAction(), made);
        made->GetSecondAction().CopyFrom(&widget->GetSecondAction(), made);
        // Pointers to the old widget, the caller's included, are dead from here on; the rest uses
        // target.
        delete widget;
        target = made;
    }
    target->SetValueText(dlg.m_alias.c_str());
    dlg.m_primary->Apply(target->GetFirstAction());
    dlg.m_return->Apply(target->GetSecondAction());
    // The addressing follows the text set last.
    if (value(kPropTrackRadio) == 1) {
        target->SetTrackText(nullptr);
        target->SetPortText(dlg.m_portText.c_str());
    } else {
        target->SetPortText(nullptr);
        target->SetTrackText(dlg.m_trackText.c_str());
    }
    CWidgetCtl* ctl = target->GetCtl();
    ctl->SetText(label.c_str());
    ctl->SetBorder(value(kPropBorder) != 0);
    ctl->SetShowLabel(value(kPropShowLabel) != 0);
    ctl->SetShowValue(value(kPropShowValue) != 0);
    target->SetRect(value(kPropX), value(kPropY), value(kPropWidth), value(kPropHeight));
    ctl->SetRange(value(kPropMin), value(kPropMax), value(kPropInitial), value(kPropSpring));
    // Follows SetRect, so the fit sees the new rectangle. A widget without a parent skips it.
    if (CWCluster* parentCluster = target->GetParent())
        parentCluster->FitToChildren(target, false);
    // A narrower range can leave the value outside: 100 in a range now 0 to 64 becomes 64. GetLow
    // and GetHigh are used rather than Min and Max, which may be entered in either order, while
    // std::clamp needs the lower bound first.
    const int32_t now = target->GetValue();
    const int32_t clamped = std::clamp(now, ctl->GetLow(), ctl->GetHigh());
    if (clamped != now)
        target->SetValue(clamped, 1, nullptr, 0);
    panel->SetModified();
    undo->Complete();
    if (history)
        history->Push(std::move(undo));
    panel->SetReady(true);
    if (IPanelWindow* window = panel->GetPanelWnd())
        window->Invalidate(ctl->GetRect(), true);
    return true;
}
