/*
 * Runs a small modal dialog that changes only a widget's address: its track, or its output port
 * when it is addressed by port. The dialog fills one editable combo with the song's tracks or the
 * host's ports and keeps the numbers behind the entries beside it. Changes in the combo update a
 * text, and the field check turns that text into the number the caller picks up. AssignPanelWidget
 * then writes the number to the widget, but only when the address is a constant or a variable.
 */
#include "panels/dialogs/WidgetAssignDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/dialogs/PanelDialog.h"
#include "panels/dialogs/PanelMessageBox.h"
#include "panels/model/Dependent.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"
#include "panels/model/Widget.h"
#include "panels/model/WidgetCtl.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QComboBox>
#include <QLineEdit>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr int kStrErrorCaption = 29172;

// An integer with blanks around it and a sign allowed, nothing else.
bool ReadWholeInteger(const std::string& text, long* out)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    // strtol would skip newlines and other white space by itself, so the first character must
    // already be a digit or a sign here.
    if (!*p || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-'))
        return false;
    const long v = std::strtol(p, &end, 10);
    // A sign without digits leaves end at p, so "+" and "+ 5" are refused. A number too large for
    // long comes back as LONG_MAX or LONG_MIN and still counts as read; the range tests in
    // CheckOwnFields turn it away.
    if (end == p || !std::isdigit(static_cast<unsigned char>(end[-1])))
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return false;
    *out = v;
    return true;
}

class CWidgetAssignDlg : public CPanelDialog {
public:
    CWidgetAssignDlg(QWidget* parent, CPanel* panel, CWidget* widget)
        : CPanelDialog(0, parent, panel->GetSeq(), {}), m_widget(widget), m_port(widget->IsPortAddressed())
    {
        setWindowTitle(QStringLiteral("Widget Properties"));
        IPanelcraftHostApp* host = panel->GetHostApp();
        m_audio = host ? host->GetAudioPortCount() : 0;
        m_midi = host ? host->GetMidiOutPortCount() : 0;
        AddStatic(kAssignLabelId, PanelResString(m_port ? kStrAssignPortLabel : kStrAssignTrackLabel),
                  CRect(8, 12, 60, 28), SS_RIGHT);
        m_combo = AddCombo(m_port ? kAssignPortId : kAssignTrackId, CRect(64, 8, 264, 32), true);
        AddButton(IDOK, PanelResString(kStrPanelOkText), CRect(276, 8, 356, 32), true);
        AddButton(IDCANCEL, PanelResString(kStrPanelCancelText), CRect(276, 38, 356, 62));
        AddButton(kPanelDlgHelpId, PanelResString(kStrPanelHelpText), CRect(276, 68, 356, 92));
        SetClientSize(364, 100);
        // Only a constant or a variable can take another number, and a port only when there is one.
        CDependent* dep = m_port ? widget->GetPortDependent() : widget->GetTrackDependent();
        const bool settable = dep && (dep->IsConstant() || dep->GetKind() == kKindVariable);
        m_combo->setEnabled(settable && (!m_port || m_audio + m_midi > 0));
        int current = 0;
        if (m_port) {
            // Audio ports take the negative numbers and MIDI outputs count from 0. With 2 audio
            // ports and 3 MIDI outputs the numbers are -2, -1, 0, 1, 2, while the labels restart:
            // 1, 2, 1, 2, 3. Without a host both counts are 0, so host is not touched.
            for (int i = 0; i < m_audio; ++i)
                Add(QString::asprintf("%d: ", i + 1) + QString::fromStdString(host->GetPortName(i - m_audio)), i - m_audio);
            for (int i = 0; i < m_midi; ++i)
                Add(QString::asprintf("%d: ", i + 1) + QString::fromStdString(host->GetPortName(i)), i);
            current = widget->GetOutputPort();
        } else {
            if (CSeq* song = panel->GetSeq()) {
                const CDict<int, CTrack*>& tracks = song->GetTracks();
                // Track keys count from 0 and the widget's track numbers from 1, hence the + 1 in
                // label and number alike.
                for (int i = 0; i < tracks.GetCount(); ++i)
                    Add(QString::asprintf("%d: ", tracks.GetKeyAt(i) + 1) + QString::fromUtf8(tracks.GetValueAt(i)->GetName()),
                        tracks.GetKeyAt(i) + 1);
            }
            current = widget->GetTrackNumber();
        }
        int at = -1;
        for (size_t i = 0; i < m_numbers.size(); ++i)
            if (m_numbers[i] == current)
                at = int(i);
        // A current number with no entry, such as track 9 in a song without it, gets an entry of
        // its own, so the combo can show it and an untouched dialog keeps it.
        if (at < 0) {
            Add(QString::number(current), current);
            at = int(m_numbers.size()) - 1;
        }
        m_combo->setCurrentIndex(at);
        // Set by hand, because the handler is connected only below; the entry's text, such as "3:
        // Bass", would not pass ReadWholeInteger.
        m_text = std::to_string(current);
        QObject::connect(m_combo, &QComboBox::currentTextChanged, this, [this](const QString& t) {
            const int i = m_combo->currentIndex();
            // A chosen entry stands for its number; a typed text is kept as typed.
            if (i >= 0 && i < int(m_numbers.size()) && m_combo->itemText(i) == t)
                m_text = std::to_string(m_numbers[size_t(i)]);
            else
                m_text = t.toStdString();
        });
    }

    int m_number = 0;
    bool m_port;
    int m_audio = 0, m_midi = 0;

protected:
    bool CheckOwnFields() override
    {
        // A disabled combo leaves m_number at 0. That 0 is not written: AssignPanelWidget tests
        // for the same cases and returns false.
        if (!m_combo->isEnabled())
            return true;
        long v = 0;
        const bool read = ReadWholeInteger(m_text, &v);
        if (!m_port && (!read || v < 1 || v > 256)) {
            MessageBoxText(this, PanelResString(kStrAssignTrackRange), PanelResString(kStrErrorCaption), MB_ICONERROR);
            FocusAndSelect(kAssignTrackId);
            return false;
        }
        // The bounds follow the numbering of the list: 2 audio ports and 3 MIDI outputs allow -2
        // to 2.
        if (m_port && (!read || v < -m_audio || v > m_midi - 1)) {
            char text[160];
            std::snprintf(text, sizeof text, GetResString(GetResourceModule(), kStrAssignPortRange), -m_audio, m_midi - 1);
            MessageBoxText(this, QString::fromUtf8(text), PanelResString(kStrErrorCaption), MB_ICONERROR);
            FocusAndSelect(kAssignPortId);
            return false;
        }
        m_number = int(v);
        return true;
    }

private:
    void Add(const QString& text, int number)
    {
        m_combo->addItem(text);
        m_numbers.push_back(number);
    }

    CWidget* m_widget;
    QComboBox* m_combo;
    std::vector<int> m_numbers;
    std::string m_text;
};
} // namespace

bool AssignPanelWidget(QWidget* parent, CPanel* panel, CWidget* widget)
{
    if (!panel || !widget)
        return false;
    CWidgetAssignDlg dlg(parent, panel, widget);
    if (dlg.Run() != IDOK)
        return false;
    CDependent* dep = dlg.m_port ? widget->GetPortDependent() : widget->GetTrackDependent();
    if (!dep || (dlg.m_port && dlg.m_audio + dlg.m_midi == 0))
        return false;
    // A variable stays the address and takes the number as its value; a constant is replaced by
    // the new number.
    if (dep->GetKind() == kKindVariable) {
        dep->SetValue(dlg.m_number, 0, nullptr, 0);
    } else if (dep->IsConstant()) {
        // The mode follows the text set last.
        if (dlg.m_port) {
            widget->SetTrackText(nullptr);
            widget->SetPortNumber(dlg.m_number);
        } else {
            widget->SetPortText(nullptr);
            widget->SetTrackNumber(dlg.m_number);
        }
    } else {
        return false;
    }
    if (IPanelWindow* window = panel->GetPanelWnd())
        window->Invalidate(widget->GetCtl()->GetRect(), true);
    panel->SetModified();
    return true;
}
