/*
 * Lets the user edit the gathered properties of the selected clips and hands the result back in
 * the same object. RunClipProperties leads the way: it gathers from the selection, runs the
 * dialog, and applies only after OK. While the dialog is open the colour lives in m_color, with -1
 * for the default, and the three apply flags record what is to be changed. DoDataExchange copies
 * all of this into m_props only once the start time has been accepted.
 */
#include "views/track/ClipPropsDlg.h"

#include "document/TunemillDoc.h"
#include "settings/RegKey.h"
#include "editing/ClipProperties.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"
#include "props/PropTime.h"
#include "views/track/ClipColors.h"
#include "ui/ColorSwatch.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <climits>

namespace {

constexpr int kCustomColors = 16;

// Shared by all dialogs of the program; while it is empty, the system's colour dialog is used.
std::function<bool(COLORREF&, QWidget*)> g_chooser;

// The colour dialog's sixteen custom colours, kept between runs.
void LoadCustomColors(COLORREF* colors)
{
    // Zeroed first, so that slots the stored value does not fill are black rather than
    // uninitialized.
    for (int i = 0; i < kCustomColors; ++i)
        colors[i] = 0;
    CRegKey key("Colors");
    key.GetBinary("Custom Colors", colors, kCustomColors * sizeof(COLORREF));
}

void SaveCustomColors(const COLORREF* colors)
{
    CRegKey key("Colors", CRegKeyBase::modeCreate);
    key.SetBinary("Custom Colors", colors, kCustomColors * sizeof(COLORREF));
}

bool ChooseColorWithDialog(COLORREF& color, QWidget* parent)
{
    COLORREF custom[kCustomColors];
    LoadCustomColors(custom);
    for (int i = 0; i < kCustomColors; ++i)
        QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    const QColor chosen = QColorDialog::getColor(ToQColor(color), parent);
    // Read back and saved before the result is looked at, so custom colours defined in the dialog
    // are kept even when it is cancelled.
    for (int i = 0; i < kCustomColors; ++i)
        custom[i] = FromQColor(QColorDialog::customColor(i));
    SaveCustomColors(custom);
    if (!chosen.isValid())
        return false;
    color = FromQColor(chosen);
    return true;
}

QString FormatTime(CSeq* song, int32_t t)
{
    CPropTime prop(t, 0, INT32_MAX);
    std::string text;
    prop.Format(text, song);
    return QString::fromStdString(text);
}

} // namespace

void CClipPropsDlg::SetColorChooser(std::function<bool(COLORREF&, QWidget*)> chooser)
{
    g_chooser = std::move(chooser);
}

CClipPropsDlg::CClipPropsDlg(CClipProperties& props, CSeq* song, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_props(props), m_song(song), m_color(props.color),
      m_applyName(props.nameCommon), m_applyStart(props.startsEqual), m_applyColor(props.colorCommon)
{
    setWindowTitle(tr("Clip Properties"));
    QLabel* label = AddStatic(0, tr("&Name:"), CRect(10, 12, 70, 30));
    m_name = AddEdit(kNameId, CRect(75, 10, 260, 32));
    label->setBuddy(m_name);
    label = AddStatic(0, tr("&Start:"), CRect(10, 42, 70, 60));
    m_start = AddEdit(kStartId, CRect(75, 40, 180, 62));
    label->setBuddy(m_start);
    label = AddStatic(0, tr("&Length:"), CRect(10, 72, 70, 90));
    m_length = AddEdit(kLengthId, CRect(75, 70, 180, 92));
    label->setBuddy(m_length);
    AddStatic(0, tr("Clips Linked to this Clip:"), CRect(10, 104, 190, 122));
    m_linked = AddStatic(kLinkedId, QString(), CRect(195, 104, 260, 122));
    m_swatch = new CColorSwatch(this);
    m_swatch->setGeometry(10, 132, 60, 40);
    SetDlgCtrlID(m_swatch, kSwatchId);
    m_choose = AddButton(kChooseColorId, tr("C&hoose Color..."), CRect(80, 132, 200, 156));
    m_default = AddCheckBox(kDefaultColorId, tr("Use &Default Clip Color"), CRect(80, 160, 260, 180), true);
    AddButton(IDOK, tr("OK"), CRect(275, 10, 350, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(275, 39, 350, 62));
    AddButton(ID_HELP, tr("Help"), CRect(275, 68, 350, 91));
    SetClientSize(360, 190);
}

COLORREF CClipPropsDlg::Resolved() const
{
    return ResolveClipColor(m_color, m_props.audioTrack);
}

bool CClipPropsDlg::OnInitDialog()
{
    const bool ok = CGenDialog::OnInitDialog();
    const bool single = m_props.singleClip;
    m_linked->setText(QString::number(m_props.linkedCount));
    m_linked->setEnabled(single);
    // An empty box for several clips with different names means "leave the names alone":
    // DoDataExchange sets the flag only when something was typed. If the names were equal the flag
    // is already set, and emptying the box applies an empty name.
    m_name->setText(single || m_props.nameCommon ? QString::fromStdString(m_props.name) : QString());
    if (single || m_props.startsEqual) {
        m_start->setText(FormatTime(m_song, m_props.start));
        m_length->setText(FormatTime(m_song, m_props.length));
    }
    m_start->setEnabled(single || m_props.startsEqual);
    m_length->setEnabled(false);
    // Several clips open in the third state even when they share a colour. Unless the user picks a
    // colour or clicks the box, OK then keeps the flag the constructor took from colorCommon.
    if (single)
        m_default->setCheckState(m_color == -1 ? Qt::Checked : Qt::Unchecked);
    else
        m_default->setCheckState(Qt::PartiallyChecked);
    UpdateSwatch();
    return ok;
}

void CClipPropsDlg::UpdateSwatch()
{
    // In the third state no colour is settled, so the swatch takes the colour of a button face.
    m_swatch->SetColor(m_default->checkState() == Qt::PartiallyChecked ? GetSysColor(COLOR_BTNFACE) : Resolved());
}

bool CClipPropsDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED && id == kChooseColorId) {
        OnChooseColor();
        return true;
    }
    if (code == BN_CLICKED && id == kDefaultColorId) {
        OnDefaultColor();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CClipPropsDlg::OnChooseColor()
{
    // The chooser starts from the colour on show, so a clip at -1 opens it at its track's default.
    COLORREF color = Resolved();
    const bool chosen = g_chooser ? g_chooser(color, this) : ChooseColorWithDialog(color, this);
    if (!chosen)
        return;
    // Cut to 24 bits, a chosen colour can never equal -1, which would turn it back into the
    // default.
    m_color = static_cast<int>(color & 0xFFFFFF);
    m_applyColor = true;
    m_default->setCheckState(Qt::Unchecked);
    UpdateSwatch();
}

void CClipPropsDlg::OnDefaultColor()
{
    switch (m_default->checkState()) {
    case Qt::Unchecked:
        // The default made an explicit colour, which stays when the track changes kind.
        m_color = static_cast<int>(ResolveClipColor(-1, m_props.audioTrack));
        m_applyColor = true;
        break;
    case Qt::Checked:
        m_color = -1;
        m_applyColor = true;
        break;
    // In the third state m_color keeps its last value, but the cleared flag keeps it from being
    // applied.
    default:
        m_applyColor = false;
        break;
    }
    UpdateSwatch();
}

void CClipPropsDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    // Only the saving pass goes on from here; the boxes were filled in OnInitDialog.
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed)
        return;
    int32_t start = m_props.start;
    const bool startApplies = m_start->isEnabled();
    if (startApplies) {
        CPropTime prop(m_props.start, 0, INT32_MAX);
        const std::string text = m_start->text().trimmed().toStdString();
        // The time reader takes what it can of a text; a character no time has is refused first.
        const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [&prop](char c) {
            return prop.IsValidChar(static_cast<unsigned char>(c));
        });
        // A refused time returns before m_props is touched, so the gathered values stay as they
        // were and the dialog's flags are unchanged.
        if (!plain || !prop.Parse(text.c_str(), m_song)) {
            pDX->PrepareCtrl(kStartId);
            pDX->Fail();
            return;
        }
        start = prop.m_value;
    }
    // For a single clip the name and start are always applied, even an empty name. For several,
    // the start applies exactly when its box was enabled, that is when all starts were equal.
    if (m_props.singleClip) {
        m_applyName = m_applyStart = true;
    } else {
        m_applyName = m_applyName || !m_name->text().isEmpty();
        m_applyStart = startApplies;
    }
    // A checked or unchecked box is a definite choice, so the colour is applied even if the user
    // never clicked it.
    if (m_default->checkState() != Qt::PartiallyChecked)
        m_applyColor = true;
    m_props.applyName = m_applyName;
    m_props.applyStart = m_applyStart;
    m_props.applyColor = m_applyColor;
    m_props.name = m_name->text().toStdString();
    m_props.start = start;
    m_props.color = m_color;
}

bool RunClipProperties(CTunemillDoc* doc, QWidget* parent)
{
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    // The dialog keeps a reference to this object, so it has to be declared first and outlive the
    // dialog.
    CClipProperties gatherer;
    if (!selection || !GatherClipProperties(selection, gatherer))
        return false;
    CClipPropsDlg dialog(gatherer, doc->GetSong(), parent);
    if (dialog.DoModal() != IDOK)
        return false;
    return ApplyClipProperties(gatherer, selection, doc);
}
