/*
 * Builds the settings sheet's two pages and the encoding's progress box. The pages work directly
 * on the job they are given: OnSetActive fills the controls from it and OnKillActive reads them
 * back, and the formats page refuses to be left with nothing ticked. One table of formats drives
 * that page's layout, its control ids and the enabling of its radio buttons. The progress box owns
 * no job state; it holds a pointer to the caller's cancel flag and an abort function, and lets go
 * of both in Finish.
 */
#include "app/RealAudioPages.h"

#include "app/RealAudioExport.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include <array>
#include <vector>

namespace {

constexpr int kSettingsCaption = 17113;   // "RealAudio Settings"
constexpr int kChooseOneFormat = 17114;   // "Choose a least one format."

// One line of the formats page. A variant's position in the list is the number the job stores and
// FormatCode adds, so the mono variants must come first and the order must not change on its own.
struct SFormatRow {
    const char* label;
    const char* version;
    std::vector<const char*> variants;
    // How many of the first variants are mono.
    int mono;
};

// Indexed by EFormat, so the rows must keep the enum's order. Row 1 with "Stereo" picked stores
// variant 3, which FormatCode turns into 5.
const SFormatRow kRows[CRealAudioExport::kFormatCount] = {
    {"14.4 Music...", "(RA 5)", {"Low rate", "Higher rate"}, 2},
    {"28.8 Music...", "(RA 3)", {"Mono, Narrow", "Mono, Medium", "Mono, Wide", "Stereo"}, 3},
    {"56k Music...", "(RA 5)", {"Mono", "Stereo"}, 1},
    {"ISDN...", "(RA 3)", {"Mono", "Stereo"}, 1},
    {"Dual ISDN...", "(RA 3)", {"Mono", "Stereo"}, 1},
    {"14.4 Voice...", "(RA 5)", {"Low", "Medium", "High"}, 3},
    {"28.8 Voice...", "", {"RA 2", "Wideband (RA 5)"}, 2},
};

QString Res(int id)
{
    return QString::fromUtf8(GetResString(GetResourceModule(), id));
}

// Gives null both for a missing control and for one that is not a button, which is why the callers
// test the result.
QAbstractButton* Button(QWidget* page, int id)
{
    return dynamic_cast<QAbstractButton*>(GetDlgItem(page, id));
}

// Each format has a block of ten ids: 28.8 Music (1) with Stereo (3) is 1200 + 10 + 3 = 1213. An
// eleventh variant would run into the next format's block.
int VariantId(int format, int variant)
{
    return CRealAudioFormatsDlg::IDC_VARIANT + 10 * format + variant;
}

} // namespace

// --- Settings ---------------------------------------------------------------------------------

CRealAudioSettingsDlg::CRealAudioSettingsDlg(CRealAudioExport& job)
    : CPropertyPage(kTemplateId, QStringLiteral("Settings")), m_job(job)
{
    SetHelpContextId(kHelpContext);
    AddStatic(-1, QStringLiteral("File:"), CRect(10, 12, 80, 30));
    AddStatic(IDC_FILE_NAME, QString(), CRect(84, 12, 400, 30));
    AddStatic(-1, QStringLiteral("&Title:"), CRect(10, 42, 80, 62));
    AddEdit(IDC_TITLE, CRect(84, 40, 400, 64));
    AddStatic(-1, QStringLiteral("&Author:"), CRect(10, 74, 80, 94));
    AddEdit(IDC_AUTHOR, CRect(84, 72, 400, 96));
    AddStatic(-1, QStringLiteral("&Copyright:"), CRect(10, 106, 80, 126));
    AddEdit(IDC_COPYRIGHT, CRect(84, 104, 400, 128));
    AddCheckBox(IDC_PERFECT_PLAY, QStringLiteral("Enable &Perfect Play"), CRect(10, 142, 400, 162));
    AddCheckBox(IDC_SELECTIVE_RECORD, QStringLiteral("Enable &Selective Record"), CRect(10, 166, 400, 186));
    SetClientSize(410, 196);
}

// Refills the page from the job on each activation, so the job, not the controls, holds the
// lasting values.
bool CRealAudioSettingsDlg::OnSetActive()
{
    if (auto* name = qobject_cast<QLabel*>(GetDlgItem(this, IDC_FILE_NAME)))
        name->setText(QString::fromStdString(m_job.m_destination));
    const std::pair<int, const std::string*> texts[] = {
        {IDC_TITLE, &m_job.m_title}, {IDC_AUTHOR, &m_job.m_author}, {IDC_COPYRIGHT, &m_job.m_copyright}};
    for (const auto& [id, text] : texts)
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(this, id))) {
            edit->setText(QString::fromStdString(*text));
            // OnKillActive takes the modified flag as the sign of the user's typing, so filling
            // the field must leave it clear.
            edit->setModified(false);
        }
    if (QAbstractButton* b = Button(this, IDC_PERFECT_PLAY))
        b->setChecked(m_job.m_perfectPlay);
    if (QAbstractButton* b = Button(this, IDC_SELECTIVE_RECORD))
        b->setChecked(m_job.m_selectiveRecord);
    return true;
}

bool CRealAudioSettingsDlg::OnKillActive()
{
    // Only what the user changed is read back.
    const std::pair<int, std::string*> texts[] = {
        {IDC_TITLE, &m_job.m_title}, {IDC_AUTHOR, &m_job.m_author}, {IDC_COPYRIGHT, &m_job.m_copyright}};
    // An untouched text is skipped, which spares it the trip through QString: bytes that are not
    // valid UTF-8 would come back replaced.
    for (const auto& [id, text] : texts)
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(this, id)); edit && edit->isModified())
            *text = edit->text().toStdString();
    if (QAbstractButton* b = Button(this, IDC_PERFECT_PLAY))
        m_job.m_perfectPlay = b->isChecked();
    if (QAbstractButton* b = Button(this, IDC_SELECTIVE_RECORD))
        m_job.m_selectiveRecord = b->isChecked();
    return true;
}

// --- Formats ----------------------------------------------------------------------------------

CRealAudioFormatsDlg::CRealAudioFormatsDlg(CRealAudioExport& job)
    : CPropertyPage(kTemplateId, QStringLiteral("Formats")), m_job(job)
{
    SetHelpContextId(kHelpContext);
    // Rows are 28 pixels apart from y = 10, so seven of them end at y = 206 and the page is 210
    // high.
    int y = 10;
    for (int f = 0; f < CRealAudioExport::kFormatCount; ++f) {
        const SFormatRow& row = kRows[f];
        AddCheckBox(IDC_FORMAT + f, QString::fromUtf8(row.label), CRect(10, y, 130, y + 20));
        AddStatic(-1, QString::fromUtf8(row.version), CRect(132, y + 2, 182, y + 20));
        int x = 186;
        for (size_t v = 0; v < row.variants.size(); ++v) {
            const QString text = QString::fromUtf8(row.variants[v]);
            // The width follows the font: 24 pixels beside the measured text leave room for the
            // radio's mark.
            const int w = 24 + QFontMetrics(font()).horizontalAdvance(text);
            AddRadio(VariantId(f, int(v)), text, CRect(x, y, x + w, y + 20), v == 0);
            x += w + 8;
        }
        y += 28;
    }
    SetClientSize(560, y + 4);
}

// A format outside the table has no variants, so loops over the count do nothing instead of
// reading past the rows.
int CRealAudioFormatsDlg::VariantCount(int format)
{
    return format >= 0 && format < CRealAudioExport::kFormatCount ? int(kRows[format].variants.size()) : 0;
}

// Works from the check box as it stands now, not from the job, so it can follow a click before
// anything is stored. With a mono source and 28.8 Music ticked, variants 0 to 2 are enabled and 3
// (Stereo) is not. Disabling leaves a radio's checked state alone.
void CRealAudioFormatsDlg::EnableVariants(int format)
{
    QAbstractButton* box = Button(this, IDC_FORMAT + format);
    const bool on = box && box->isChecked();
    for (int v = 0; v < VariantCount(format); ++v)
        if (QAbstractButton* radio = Button(this, VariantId(format, v)))
            radio->setEnabled(on && (!m_job.m_monoSource || v < kRows[format].mono));
}

bool CRealAudioFormatsDlg::OnSetActive()
{
    for (int f = 0; f < CRealAudioExport::kFormatCount; ++f) {
        if (QAbstractButton* box = Button(this, IDC_FORMAT + f))
            box->setChecked(m_job.m_chosen[size_t(f)]);
        if (QAbstractButton* radio = Button(this, VariantId(f, m_job.m_variant[size_t(f)])))
            radio->setChecked(true);
        // Comes after the check box is set, because EnableVariants reads its state.
        EnableVariants(f);
    }
    return true;
}

bool CRealAudioFormatsDlg::OnKillActive()
{
    // The ticks are gathered in a local array first, so a refusal returns with the job unchanged.
    std::array<bool, CRealAudioExport::kFormatCount> chosen{};
    bool any = false;
    for (int f = 0; f < CRealAudioExport::kFormatCount; ++f) {
        QAbstractButton* box = Button(this, IDC_FORMAT + f);
        chosen[size_t(f)] = box && box->isChecked();
        any = any || chosen[size_t(f)];
    }
    if (!any) {
        MessageBoxText(this, Res(kChooseOneFormat), Res(kSettingsCaption), MB_OK | MB_ICONWARNING);
        return false;
    }
    m_job.m_chosen = chosen;
    // Variants are stored for unticked formats too, so a choice survives unticking its format. If
    // no radio of a format is checked, its old variant stays.
    for (int f = 0; f < CRealAudioExport::kFormatCount; ++f)
        for (int v = 0; v < VariantCount(f); ++v)
            if (QAbstractButton* radio = Button(this, VariantId(f, v)); radio && radio->isChecked())
                m_job.m_variant[size_t(f)] = v;
    return true;
}

bool CRealAudioFormatsDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    // A click on id 1103 refreshes format 3 (ISDN). The ticks reach the job later, in
    // OnKillActive.
    if (id >= IDC_FORMAT && id < IDC_FORMAT + CRealAudioExport::kFormatCount && code == BN_CLICKED) {
        EnableVariants(id - IDC_FORMAT);
        return true;
    }
    return CPropertyPage::OnCommand(id, code, ctrl);
}

// --- Progress ---------------------------------------------------------------------------------

CRealAudioProgressDlg::CRealAudioProgressDlg(QWidget* parent, bool* cancelled, int (*abort)())
    : CDialog(kTemplateId, parent), m_cancelled(cancelled), m_abort(abort)
{
    setWindowTitle(QStringLiteral("RealAudio(TM) Encoding in Progress"));
    m_text = AddStatic(IDC_TEXT, QString(), CRect(10, 10, 390, 46));
    m_text->setWordWrap(true);
    m_bar = new QProgressBar(this);
    // The bar is a plain Qt widget made by hand, so it gets its control id here.
    SetDlgCtrlID(m_bar, IDC_PROGRESS);
    m_bar->setGeometry(10, 52, 380, 20);
    m_bar->setRange(0, 100);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(160, 82, 240, 106));
    SetClientSize(400, 116);
}

void CRealAudioProgressDlg::SetText(const QString& text)
{
    m_text->setText(text);
}

void CRealAudioProgressDlg::SetPercent(int percent)
{
    // QProgressBar ignores a value outside its range of 0 to 100, so a stray percentage leaves the
    // bar where it was.
    m_bar->setValue(percent);
}

void CRealAudioProgressDlg::Finish()
{
    // Both are cleared before close(), so an OnCancel caused by the closing finds nothing to set
    // or call.
    m_cancelled = nullptr;
    m_abort = nullptr;
    close();
}

// Runs inside DoEncode when the percentage callback pumps events, so the abort function is called
// while the encoder is still on the stack. The flag is what the encoder's cancelled callback and
// the job's loop read afterwards.
void CRealAudioProgressDlg::OnCancel()
{
    // The box stays until the encoder returns; the job then stops after this format.
    if (m_cancelled)
        *m_cancelled = true;
    if (m_abort)
        m_abort();
}
