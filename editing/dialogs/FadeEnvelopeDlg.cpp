/*
 * Shows the envelope editor with a list of stock shapes, for a fade or a crossfade. The dialog
 * works on its own copy of the points: the control gets them as it opens, and OnOK takes them
 * back. RunFadeEnvelope writes points and type to the command after OK alone, so Cancel leaves the
 * command untouched.
 */
#include "editing/dialogs/FadeEnvelopeDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "editing/CmdAudFade.h"
#include "editing/dialogs/EnvelopeCtl.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <span>

namespace {

constexpr int IDS_CROSSFADE = 16865;

// The type is the number handed to LoadStockFade and stored with the command; the name is for
// display.
struct Shape {
    const char* name;
    int type;
};
constexpr Shape kFadeShapes[] = {
    {"Exponential Fade In", 4}, {"Exponential Fade Out", 5}, {"Inverse Exponential Fade In", 6},
    {"Inverse Exponential Fade Out", 7}, {"Linear Fade In", 2}, {"Linear Fade Out", 3},
};
// Crossfades use the numbers of the three fade-out shapes above (5, 7 and 3). The control draws
// the fade in as their mirror image.
constexpr Shape kCrossfadeShapes[] = {
    {"Exponential Crossfade", 5}, {"Inverse Exponential Crossfade", 7}, {"Linear Crossfade", 3},
};

} // namespace

CFadeEnvelopeDlg::CFadeEnvelopeDlg(std::vector<SEnvPoint> points, int type, bool crossfade, QWidget* parent)
    : CDialog(kTemplateId, parent), m_points(std::move(points)), m_type(type), m_crossfade(crossfade)
{
    const char* caption = crossfade ? GetResString(GetResourceModule(), IDS_CROSSFADE) : nullptr;
    // Falls back to the plain title for a fade, and also when the crossfade string cannot be
    // found.
    setWindowTitle(caption ? QString::fromUtf8(caption) : QStringLiteral("Fade/Envelope"));
    QComboBox* names = AddCombo(kNameId, CRect(60, 10, 300, 34), false);
    AddStatic(0, QStringLiteral("&Name:"), CRect(10, 13, 58, 31))->setBuddy(names);
    // The envelope's place: the control takes it over as the dialog opens.
    auto* place = new QGroupBox(this);
    // The scale labels are placed to match this box: 100% starts at its top, 44, and 0% ends at
    // its bottom, 244. Move them together.
    place->setGeometry(44, 44, 340, 200);
    SetDlgCtrlID(place, kEnvelopeId);
    AddStatic(0, QStringLiteral("100%"), CRect(6, 44, 42, 60), 0);
    AddStatic(0, QStringLiteral("50%"), CRect(6, 136, 42, 152), 0);
    AddStatic(0, QStringLiteral("0%"), CRect(6, 228, 42, 244), 0);
    AddButton(IDOK, QStringLiteral("OK"), CRect(394, 10, 469, 33), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(394, 39, 469, 62));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(394, 68, 469, 91));
    AddButton(kResetId, QStringLiteral("Reset"), CRect(394, 110, 469, 133));
    SetClientSize(479, 254);
}

bool CFadeEnvelopeDlg::OnInitDialog()
{
    auto* names = qobject_cast<QComboBox*>(GetDlgItem(this, kNameId));
    for (const Shape& s : m_crossfade ? std::span<const Shape>(kCrossfadeShapes) : std::span<const Shape>(kFadeShapes)) {
        names->addItem(QString::fromUtf8(s.name), s.type);
        // Selecting the name does not load its shape. The points come from the caller, so an
        // envelope edited by hand opens as it was left.
        if (s.type == m_type)
            names->setCurrentIndex(names->count() - 1);
    }
    m_envelope = new CEnvelopeCtl(m_crossfade);
    m_envelope->SetPoints(m_points);
    // Fails when the points are not in ascending x. The dialog then opens without an editor, and
    // OnOK returns the points it was given.
    if (!m_envelope->CreateInPlaceOf(this, kEnvelopeId)) {
        delete m_envelope;
        m_envelope = nullptr;
    }
    return CDialog::OnInitDialog();
}

void CFadeEnvelopeDlg::LoadSelected()
{
    auto* names = qobject_cast<QComboBox*>(GetDlgItem(this, kNameId));
    if (!names || names->currentIndex() < 0)
        return;
    // The type is carried as the item's data, since the list order differs from the type numbers:
    // the first fade is type 4.
    m_type = names->currentData().toInt();
    if (m_envelope)
        m_envelope->LoadStockFade(m_type);
}

bool CFadeEnvelopeDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    // Reset and a new choice do the same thing: they load the selected stock shape and drop any
    // edits made to the line.
    if ((id == kNameId && code == CBN_SELCHANGE) || (id == kResetId && code == BN_CLICKED)) {
        LoadSelected();
        return true;
    }
    return CDialog::OnCommand(id, code, ctrl);
}

void CFadeEnvelopeDlg::OnOK()
{
    if (m_envelope)
        m_points = m_envelope->GetPoints();
    CDialog::OnOK();
}

bool RunFadeEnvelope(CCommand& command, CSelection*)
{
    // The cast is unchecked, so the command must be a CCmdAudFade or derived from it. The id then
    // tells the crossfade from the plain fade.
    auto& fade = static_cast<CCmdAudFade&>(command);
    const bool crossfade = command.GetCommandId() == CCmdAudXFade::kCommandId;
    CFadeEnvelopeDlg dlg(fade.Points(), fade.GetStockType(), crossfade);
    if (dlg.DoModal() != IDOK)
        return false;
    fade.Points() = dlg.GetPoints();
    // This is the last shape selected, even if its points were then changed by hand; the points
    // hold the actual curve.
    fade.SetStockType(dlg.GetType());
    return true;
}
