/*
 * Asks for the file, name and format under which a groove pattern is to be stored, and can delete
 * patterns already there. The pattern is only read here; after OK the caller gets the choices from
 * GetFileName, GetPatternName and IsCurrentFormat. The text in the file combo drives the rest:
 * CurrentPath turns it into a path, FillPatterns lists that file's patterns and UpdateState sets
 * the format box from it. Changes in the combos reach these methods through a posted command, and
 * OK goes through Accept.
 */
#include "editing/dialogs/GrooveDefineDlg.h"
#include "editing/dialogs/GrooveMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "settings/UserPath.h"
#include "editing/GrooveFile.h"
#include "editing/GrooveOptions.h"
#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

namespace {

// A command the dialog posts to itself. Its code is 1 when the file changed, so the patterns must
// be listed again, and 0 when just the pattern name did.
enum { kStateCommand = 0x7F01 };

// Clearing an editable combo also loses its typed text, so the caller passes in the text to show
// afterwards. The entries are paths relative to the groove folder.
void FillGrooveFiles(QComboBox* combo, const std::string& select)
{
    combo->clear();
    ScanGrooveFolder(GetGrooveFolder().GetPath(), "", "*.grv",
                     [combo](const std::string&, const std::string& relative) {
                         combo->addItem(QString::fromStdString(relative));
                     },
                     true);
    combo->setEditText(QString::fromStdString(select));
}

} // namespace

// The pattern is kept by reference and must outlive the dialog. The file and pattern names are
// copies, replaced when Accept succeeds.
CGrooveDefineDlg::CGrooveDefineDlg(GroovePattern& pattern, const QString& source, const std::string& file,
                                   const std::string& name, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_patternRef(pattern), m_source(source), m_fileName(file), m_patternName(name)
{
    setWindowTitle(QStringLiteral("Define Groove"));
    AddStatic(-1, QStringLiteral("Source:"), CRect(7, 10, 90, 26));
    AddStatic(kSourceId, QString(), CRect(95, 10, 330, 26));
    AddStatic(-1, QStringLiteral("Points:"), CRect(7, 32, 90, 48));
    AddStatic(kPointsId, QString(), CRect(95, 32, 150, 48));
    AddStatic(-1, QStringLiteral("Beats:"), CRect(155, 32, 200, 48));
    AddStatic(kBeatsId, QString(), CRect(205, 32, 250, 48));
    AddStatic(-1, QStringLiteral("PPQ:"), CRect(255, 32, 290, 48));
    AddStatic(kPpqId, QString(), CRect(295, 32, 340, 48));
    AddStatic(-1, QStringLiteral("Folder:"), CRect(7, 54, 90, 70));
    AddStatic(kFolderId, QString(), CRect(95, 54, 340, 70));
    m_file = AddCombo(kFileId, CRect(95, 78, 340, 100), true);
    AddBuddyLabel(this, QStringLiteral("&File:"), CRect(7, 81, 90, 97), m_file);
    m_pattern = AddCombo(kPatternId, CRect(95, 106, 340, 128), true);
    AddBuddyLabel(this, QStringLiteral("&Groove:"), CRect(7, 109, 90, 125), m_pattern);
    AddCheckBox(kFormatId, QStringLiteral("&Hearthdesk Groove File Format"), CRect(95, 134, 340, 154));
    AddButton(IDOK, QStringLiteral("OK"), CRect(355, 7, 440, 31), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(355, 37, 440, 61));
    AddButton(kDeleteId, QStringLiteral("&Delete"), CRect(355, 67, 440, 91));
    SetClientSize(450, 162);
    BindProperty(kFormatId, &m_format);
}

// Fills the labels and then the combos. The file combo must come first, because FillPatterns finds
// its file through that combo's text. The last point is left out of the count shown: 9 points show
// as 8, and an empty pattern shows 0.
bool CGrooveDefineDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    m_file->lineEdit()->setMaxLength(128);
    m_pattern->lineEdit()->setMaxLength(128);
    auto set = [this](int id, const QString& text) {
        if (auto* label = dynamic_cast<QLabel*>(GetDlgItem(this, id)))
            label->setText(text);
    };
    set(kSourceId, m_source);
    set(kPointsId, QString::number(m_patternRef.GetCount() > 0 ? m_patternRef.GetCount() - 1 : 0));
    set(kBeatsId, QString::number(m_patternRef.length));
    set(kPpqId, QString::number(m_patternRef.ppq));
    set(kFolderId, QString::fromStdString(GetGrooveFolder().GetPath()));
    FillGrooveFiles(m_file, m_fileName);
    FillPatterns();
    m_pattern->setEditText(QString::fromStdString(m_patternName));
    UpdateState();
    return true;
}

// Uses the text now in the combo, not m_fileName, which keeps the earlier choice until Accept
// succeeds.
std::string CGrooveDefineDlg::CurrentPath() const
{
    return MakeGrooveFilePath(GetGrooveFolder().GetPath(), m_file->currentText().toStdString());
}

void CGrooveDefineDlg::FillPatterns()
{
    // Saved because clear() empties the edit field too; a half-typed name survives a change of
    // file.
    QString keep = m_pattern->currentText();
    m_pattern->clear();
    std::string path = CurrentPath();
    if (!path.empty())
        for (const std::string& name : ListGroovePatterns(path))
            m_pattern->addItem(QString::fromStdString(name));
    m_pattern->setEditText(keep);
}

void CGrooveDefineDlg::UpdateState()
{
    auto* box = dynamic_cast<QCheckBox*>(GetDlgItem(this, kFormatId));
    if (!box)
        return;
    // Both start false, so an empty path is treated as a new file and leaves the box free.
    bool exists = false, current = false;
    std::string path = CurrentPath();
    if (!path.empty())
        GroovePatternExists(path, "", &exists, &current, nullptr);
    if (exists) {
        // The box and its property are set together, since IsCurrentFormat reads the property
        // without an exchange. For a new file the box keeps its last state.
        box->setChecked(current);
        m_format.m_value = current;
    }
    box->setEnabled(!exists);
}

// Turns combo changes into the posted state command and carries that command out when it arrives.
// Both kinds of change are needed: picking from the list and typing.
bool CGrooveDefineDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kFileId && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
        // The combo's new text is in place only after the notification: work on it then.
        PostCommand(this, kStateCommand, 1, nullptr);
        return true;
    }
    if (id == kPatternId && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
        PostCommand(this, kStateCommand, 0, nullptr);
        return true;
    }
    if (id == kStateCommand) {
        if (code == 1)
            FillPatterns();
        UpdateState();
        return true;
    }
    if (id == kDeleteId && code == BN_CLICKED) {
        DeleteNamed();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

// Does nothing, and asks nothing, when the path or the name is empty. Once confirmed, an error is
// reported and both lists are rebuilt whether or not the deletion worked, so they show what the
// file now holds.
bool CGrooveDefineDlg::DeleteNamed()
{
    std::string path = CurrentPath();
    std::string name = m_pattern->currentText().toStdString();
    if (path.empty() || name.empty())
        return false;
    if (MessageBoxText(this, QStringLiteral("Delete groove?"), windowTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    bool removed = DeleteGroovePattern(path, name, AskBeforeRewritingNewer(this));
    ReportGrooveError();
    // The text is copied into a temporary before the call, so the clear inside cannot lose it.
    FillGrooveFiles(m_file, m_file->currentText().toStdString());
    FillPatterns();
    UpdateState();
    return removed;
}

// Runs the checks in order and returns false at the first that fails or is declined. The names are
// stored last, so a refused attempt leaves the earlier ones untouched.
bool CGrooveDefineDlg::Accept()
{
    // Brings the format box into m_format, which the IsCurrentFormat test below depends on.
    if (!UpdateData(true))
        return false;
    std::string path = CurrentPath();
    std::string name = m_pattern->currentText().toStdString();
    if (path.empty() || name.empty()) {
        MessageBeep();
        return false;
    }
    // The limits matter just for the older format. A pattern that is too large is refused
    // outright, while one that would lose durations and velocities may go ahead if the user
    // agrees.
    if (!IsCurrentFormat()) {
        ELegacyFit fit = CheckLegacyFit(m_patternRef);
        if (fit == legacyTooLarge) {
            WarningMessageText(QStringLiteral("This groove is too large to be stored in the groove file format you "
                                              "have chosen.  Please choose the Hearthdesk format instead."));
            return false;
        }
        if (fit == legacyLosesData
            && MessageBoxText(this, QStringLiteral("Duration and velocity cannot be stored in the selected file "
                                                   "format.  Choose the Hearthdesk format to save this information."),
                              windowTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
    }
    bool named = false;
    // Only the pattern's presence is wanted here, so the two file results are passed as null.
    GroovePatternExists(path, name, nullptr, nullptr, &named);
    if (named && MessageBoxText(this, QStringLiteral("Replace existing groove?"), windowTitle(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    m_fileName = m_file->currentText().toStdString();
    m_patternName = name;
    return true;
}

void CGrooveDefineDlg::OnOK()
{
    // The dialog ends only after Accept; otherwise it stays open with the user's entries.
    if (Accept())
        EndDialog(IDOK);
}
