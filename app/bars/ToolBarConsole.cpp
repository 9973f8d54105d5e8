/*
 * Runs a console view's toolbar: a value read-out, command buttons and a label for the control
 * surface's bank. Create builds these and must succeed before values are shown, since the Show
 * methods for values write to the field it makes. Clicks and state updates go first to the nearest
 * parent that is a command target, and to the application only when that one does not handle the
 * id. Gains and controller values are turned into short texts that fit the narrow field.
 */
#include "app/bars/ToolBarConsole.h"

#include "app/bars/FlatBar.h"
#include "app/bars/ToolPictures.h"
#include "app/TunemillApp.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "platform/ui/InterfaceFont.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "app/AppTrace.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "views/base/CmdTarget.h"
#include "views/base/CmdUI.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

const int kConsoleButtons[] = {ID_CONSOLE_MODULES, 0, ID_CONSOLE_RECORD_METERS, ID_CONSOLE_PLAY_METERS,
                               ID_CONSOLE_PEAKS_ONLY, 0, ID_CONSOLE_RECORD_AUTOMATION, 0, ID_CONSOLE_SNAPSHOT,
                               ID_CONSOLE_UPDATE_AUTOMATION, 0, ID_CONSOLE_MIDI_FX};
enum { kValueId = 1700, kConsolinaCommand = ID_VIEW_SURFACE };

// One source serves all console bars. As a local static it exists by its first use, and it stays
// empty until SetSurfaceKindSource fills it.
std::function<int()>& SurfaceKindSource()
{
    static std::function<int()> source;
    return source;
}

// The console view the bar belongs to: its commands go there first.
CCmdTarget* OwnerOf(const QWidget* bar)
{
    for (QWidget* w = bar->parentWidget(); w; w = w->parentWidget())
        if (auto* target = dynamic_cast<CCmdTarget*>(w))
            return target;
    return nullptr;
}

// The fallback covers both a missing string and an empty one.
QString ResText(int id, const char* fallback)
{
    const char* text = GetResString(GetResourceModule(), id);
    return QString::fromUtf8(text && *text ? text : fallback);
}

} // namespace

CToolBarConsole::CToolBarConsole(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    m_toolTips.Create(this);
}

CToolBarConsole::~CToolBarConsole() = default;

void CToolBarConsole::SetSurfaceKindSource(std::function<int()> source)
{
    SurfaceKindSource() = std::move(source);
}

bool CToolBarConsole::Create()
{
    setFont(CInterfaceFont::Normal());
    setIconSize(QSize(16, 15));
    for (int id : kConsoleButtons) {
        if (!id) {
            addSeparator();
            continue;
        }
        const SCommandInfo* info = FindCommandInfo(id);
        QString text = info ? QString::fromUtf8(info->menuText) : QString();
        text = text.left(text.indexOf('\t')).remove('&');
        QAction* action = addAction(ToolPicture(id), text);
        action->setData(id);
        if (info && *info->prompt) {
            const QString prompt = QString::fromUtf8(info->prompt);
            action->setStatusTip(prompt.section('\n', 0, 0));
            action->setToolTip(prompt.section('\n', 1));
        }
        connect(action, &QAction::triggered, this, [this, id] {
            // The bar's own console takes its buttons, whichever window has the focus.
            CCmdTarget* owner = OwnerOf(this);
            // The probe finds out whether the owner handles the command before anything runs. A
            // command the owner handles but has disabled ends here; it does not go on to the
            // application.
            CCmdUI probe(id);
            if (owner && owner->OnCmdMsg(id, &probe)) {
                if (probe.IsEnabled()) {
                    // Traced as the application traces the commands it routes.
                    const SCommandInfo* info = FindCommandInfo(id);
                    AppTrace("command %d %s", id, info ? info->menuText : "");
                    owner->OnCmdMsg(id, nullptr);
                    AppTrace("done %d", id);
                }
            } else if (CTunemillApp* app = CTunemillApp::Get()) {
                app->RunCommand(id);
            }
            // Qt has already flipped a checkable button by the time of the click, so the states
            // are read again at once to show what the command really did.
            OnUpdateCmdUI();
        });
    }
    const QString labelText = ResText(16948, "Value:");
    const QFontMetrics metrics(CInterfaceFont::Normal());
    const int charWidth = CInterfaceFont::BaseUnitX();
    const int labelWidth = int(labelText.size()) * charWidth;
    const int fieldWidth = 15 * charWidth;
    const int height = std::max(22, CInterfaceFont::LineHeight() + 8);

    auto* labelSlot = new QWidget(this);
    labelSlot->setFixedSize(labelWidth, height);
    auto* fieldSlot = new QWidget(this);
    fieldSlot->setFixedSize(fieldWidth, height);
    // Taken before the slots go in, so its first entry remains the first button. Both inserts go
    // directly before it, which gives the order label, field, buttons.
    const QList<QAction*> list = actions();
    insertWidget(list.isEmpty() ? nullptr : list.first(), labelSlot);
    insertWidget(list.isEmpty() ? nullptr : list.first(), fieldSlot);

    valueLabel = new QLabel(labelText, labelSlot);
    valueLabel->setFont(CInterfaceFont::Normal());
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int line = CInterfaceFont::LineHeight();
    valueLabel->setGeometry(0, (height - line) / 2, labelWidth, line);

    valueField = new CFakeEdit;
    const int fieldHeight = line + 4;
    const int top = (height - fieldHeight) / 2;
    // The field is two character widths narrower than its slot of 15, which leaves a gap before
    // the first button.
    if (!valueField->CreateEx(WS_EX_CLIENTEDGE, QStringLiteral("0"), ES_RIGHT,
                              CRect(0, top, fieldWidth - 2 * charWidth, top + fieldHeight), fieldSlot, kValueId))
        return false;
    m_toolTips.AddToolRes(valueField, 17276);

    // The first real tool button gives the width; separators and slots fail the cast. The starting
    // value, 16 + 7 = 23, holds only if there is no such button.
    int buttonWidth = iconSize().width() + 7;
    for (QAction* action : actions())
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
            buttonWidth = button->sizeHint().width();
            break;
        }
    // Computed once from the widths above; the bank label, added further down, is not part of it.
    totalWidth = labelWidth + fieldWidth + 11 * buttonWidth + 48;
    // The toggles stay pressed while on.
    for (QAction* action : actions()) {
        const int id = action->data().toInt();
        if (id == ID_CONSOLE_PEAKS_ONLY || id == ID_CONSOLE_RECORD_AUTOMATION || id == ID_CONSOLE_RECORD_METERS ||
            id == ID_CONSOLE_PLAY_METERS || id == ID_CONSOLE_UPDATE_AUTOMATION)
            action->setCheckable(true);
    }
    // The control surface's bank, at the end once a surface names one.
    m_bankLabel = new QLabel(this);
    m_bankLabel->setFont(CInterfaceFont::Normal());
    m_bankAction = addWidget(m_bankLabel);
    // Hidden through its action, because a toolbar governs the visibility of an inserted widget by
    // the action and not by the widget.
    m_bankAction->setVisible(false);
    return true;
}

// Takes the word after the first hyphen, up to a blank and at most 9 characters: "7-Volume
// (coarse)" gives "Volume" and "11-Expression" gives "Expressio". A null name or one without a
// hyphen gives the number, as in "CC#74".
QString CToolBarConsole::ControllerText(const char* name, int controller)
{
    const char* hyphen = name ? std::strchr(name, '-') : nullptr;
    if (!hyphen)
        return QStringLiteral("CC#%1").arg(controller);
    std::string shown(hyphen + 1);
    const size_t blank = shown.find(' ');
    if (blank != std::string::npos)
        shown.resize(blank);
    if (shown.size() > 9)
        shown.resize(9);
    return QString::fromStdString(shown);
}

// Without an assigned instrument, or without controller names in it, the name stays null and the
// text falls back to the number: "CC#7=100" instead of "Volume=100".
void CToolBarConsole::ShowControlValue(int value, int controller, int port, int channel)
{
    const char* name = nullptr;
    if (CInstrument* instrument = GetAssignedInstrument(port, channel))
        if (CNameList* names = instrument->GetControllerNames())
            name = names->GetItemName(controller);
    valueField->SetWindowText(QStringLiteral("%1=%2").arg(ControllerText(name, controller)).arg(value));
}

// Formats a gain factor as decibels, 20 times its base 10 logarithm. The level is rounded to three
// digits first and then cut, not rounded again, to what is shown. A gain of 0.5 is -6.02 dB and
// reads "-6 dB"; a gain of 1 reads "0 dB".
QString CToolBarConsole::GainText(double gain)
{
    // No level for silence, nor for a gain that is not a number or below zero.
    if (!(gain > 0.0) || !std::isfinite(gain))
        return ResText(16780, "-INF");
    const double level = 20.0 * std::log10(gain);
    // Three significant digits and the place of the decimal point, as the C run time's ecvt gives.
    std::string digits = "0";
    int point = 0;
    if (level != 0.0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2e", std::fabs(level));
        // The format gives "6.02e+00": the digits sit at 0, 2 and 3, and the exponent starts at 5.
        // One more than the exponent is the number of digits before the decimal point, so 12.04
        // gives "120" and 2.
        digits = std::string{buf[0], buf[2], buf[3]};
        point = std::atoi(buf + 5) + 1;
    }
    QString number;
    const QString zeroPoint = ResText(17328, "0.");
    // From 1 dB up only whole decibels show. Below that two decimals are kept: 0.5 has point 0 and
    // gives "0.50", while 0.0873 has point -1 and gives "0.0873" cut to "0.08". Anything smaller
    // becomes "0", still with its minus sign when the level is negative.
    if (level == 0.0)
        number = QString::fromStdString(digits);
    else if (point > 0)
        number = QString::fromStdString(point <= 3 ? digits.substr(0, size_t(point)) : digits + std::string(size_t(point - 3), '0'));
    else if (point == 0)
        number = zeroPoint + QString::fromStdString(digits.substr(0, 2));
    else if (point == -1)
        number = (zeroPoint + QStringLiteral("0") + QString::fromStdString(digits)).left(4);
    else
        number = QStringLiteral("0");
    if (level < 0.0)
        number.prepend('-');
    return number + ResText(16775, " dB");
}

void CToolBarConsole::ShowGain(double gain)
{
    valueField->SetWindowText(GainText(gain));
}

void CToolBarConsole::ShowBank(int firstTrack, int value)
{
    // Without a source the kind is 0, which takes the last branch and shows the tracks alone.
    const int kind = SurfaceKindSource() ? SurfaceKindSource()() : 0;
    // A bank spans eight tracks: firstTrack 9 with value 3 gives "9-16 : 3(R)" here, "9-16 : 3(L)"
    // for 541 and "9-16" for other kinds.
    if (kind == 542)
        m_bankText = QStringLiteral("%1-%2 : %3(R)").arg(firstTrack).arg(firstTrack + 7).arg(value);
    else if (kind == 541)
        m_bankText = QStringLiteral("%1-%2 : %3(L)").arg(firstTrack).arg(firstTrack + 7).arg(value);
    else
        m_bankText = QStringLiteral("%1-%2").arg(firstTrack).arg(firstTrack + 7);
    // The label exists only after Create; before that the text is merely stored in m_bankText.
    if (m_bankLabel) {
        m_bankLabel->setText(QStringLiteral("  ") + m_bankText);
        m_bankAction->setVisible(true);
    }
}

void CToolBarConsole::OnUpdateCmdUI()
{
    for (QAction* action : actions()) {
        const int id = action->data().toInt();
        if (!id)
            continue;
        bool enabled = false;
        int check = 0;
        CCmdUI ui(id);
        // Asks in the same order as a click does, so a button's state comes from the target that
        // would run its command.
        if (CCmdTarget* owner = OwnerOf(this); owner && owner->OnCmdMsg(id, &ui)) {
            enabled = ui.IsEnabled();
            check = ui.GetCheck();
        } else {
            CFlatBar::QueryCommand(id, enabled, check);
        }
        action->setEnabled(id != kConsolinaCommand && enabled);
        // Only the actions Create made checkable take the check; for the others it is ignored.
        if (action->isCheckable())
            action->setChecked(check != 0);
    }
}

// The buttons act through their own connections, so nothing is handled here.
bool CToolBarConsole::OnCommand(int, int, QWidget*)
{
    return false;
}

bool CToolBarConsole::OnCtlColorEdit(QWidget*, COLORREF& text, COLORREF& background)
{
    // Cyan on black, answered for whichever control asks, as the widget is not looked at.
    text = RGB(0, 255, 255);
    background = RGB(0, 0, 0);
    return true;
}
