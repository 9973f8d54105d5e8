/*
 * Builds the Groove Quantize page and keeps its controls, the shared groove options and the
 * current groove pattern in step. A groove comes from a file in the groove folder or from the
 * clipboard, which appears as a special entry in the file list. Choosing a file refills the
 * pattern list, then the pattern is read and any settings stored in it replace those on the page.
 * DoDataExchange moves by hand the options that are bound to no control. Define writes a pattern
 * back to a file and selects it. The chosen names and the current pattern live outside the page,
 * behind global accessors.
 */
#include "editing/dialogs/EditGrooveQuantizeDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>

#include "settings/UserPath.h"
#include "editing/GrooveFile.h"
#include "editing/GrooveOptions.h"
#include "editing/GroovePoint.h"
#include "editing/dialogs/BuddyLabel.h"
#include "editing/dialogs/EditQuantizeDlg.h"
#include "editing/dialogs/GrooveBrowseDlg.h"
#include "editing/dialogs/GrooveDefineDlg.h"
#include "editing/dialogs/GrooveMessages.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Wnd.h"

namespace {

const QString kClipboard = QStringLiteral("< Clipboard >");
const char* const kOutsideTexts[] = {"Do Not Change", "Quantize to Resolution", "Move to Nearest", "Scale Time"};

bool RunDefineModal(CGrooveDefineDlg& dialog)
{
    return dialog.DoModal() == IDOK;
}

// Shared by every instance of the page. SetDefineRunner replaces it, and passing null brings back
// the modal run.
bool (*g_defineRunner)(CGrooveDefineDlg&) = RunDefineModal;

// Index 0 is time, 1 duration and 2 velocity. m_sliders and the local arrays of edit ids use the
// same order, so a change to one must be made in all of them. The index is not checked and must be
// 0 to 2.
CPropInt* Strength(int i)
{
    GrooveOptions& o = GetGrooveOptions();
    CPropInt* all[3] = {&o.timeStrength, &o.durationStrength, &o.velocityStrength};
    return all[i];
}

} // namespace

void CEditGrooveQuantizeDlg::SetDefineRunner(bool (*run)(CGrooveDefineDlg&))
{
    g_defineRunner = run ? run : RunDefineModal;
}

CEditGrooveQuantizeDlg::CEditGrooveQuantizeDlg(bool canAudition)
    : CGenPropertyPage(kTemplateId, QStringLiteral("Groove Quantize")), m_canAudition(canAudition)
{
    m_file = AddCombo(kFileId, CRect(95, 7, 330, 29), true);
    AddBuddyLabel(this, QStringLiteral("Groove &File:"), CRect(7, 10, 90, 26), m_file);
    AddButton(kBrowseId, QStringLiteral("&..."), CRect(335, 7, 365, 29));
    m_pattern = AddCombo(kPatternId, CRect(95, 35, 330, 57), true);
    AddBuddyLabel(this, QStringLiteral("&Groove:"), CRect(7, 38, 90, 54), m_pattern);
    AddButton(kDefineId, QStringLiteral("Def&ine..."), CRect(335, 35, 420, 57));
    m_resolution = AddCombo(kResolutionId, CRect(95, 67, 235, 89), true);
    AddBuddyLabel(this, QStringLiteral("&Resolution:"), CRect(7, 70, 90, 86), m_resolution);
    QLineEdit* window = AddEdit(kSensitivityId, CRect(95, 95, 165, 117));
    AddBuddyLabel(this, QStringLiteral("&Window:"), CRect(7, 98, 90, 114), window);
    AddStatic(-1, QStringLiteral("%"), CRect(170, 98, 190, 114));
    m_outside = AddCombo(kOutsideId, CRect(95, 123, 265, 145), false);
    AddBuddyLabel(this, QStringLiteral("&Outside:"), CRect(7, 126, 90, 142), m_outside);
    AddCheckBox(kOnlyNotesId, QStringLiteral("Only &Notes, Lyrics, and Audio"), CRect(7, 153, 265, 173));
    AddCheckBox(kStretchId, QStringLiteral("S&tretch Audio"), CRect(7, 177, 265, 197));
    const char* const titles[3] = {"Time", "Dur", "Vel"};
    const int sliderIds[3] = {kTimeSliderId, kDurationSliderId, kVelocitySliderId};
    const int editIds[3] = {kTimeId, kDurationId, kVelocityId};
    for (int i = 0; i < 3; ++i) {
        int x = 285 + 50 * i;
        AddStatic(-1, QString::fromUtf8(titles[i]), CRect(x, 67, x + 45, 83), 1);
        m_sliders[i] = AddSlider(sliderIds[i], CRect(x + 12, 85, x + 34, 170), true);
        AddEdit(editIds[i], CRect(x, 174, x + 46, 196));
    }
    SetClientSize(440, 204);

    // Options added with id -1 have no control bound to them; DoDataExchange carries them between
    // the combos and the options itself.
    GrooveOptions& o = GetGrooveOptions();
    AddProperty(-1, &o.resolution);
    AddProperty(kSensitivityId, &o.sensitivity);
    AddProperty(kTimeId, &o.timeStrength);
    AddProperty(kDurationId, &o.durationStrength);
    AddProperty(kVelocityId, &o.velocityStrength);
    AddProperty(-1, &o.outside);
    AddProperty(-1, &o.fileIndex);
    AddProperty(-1, &o.patternIndex);
    AddProperty(kOnlyNotesId, &o.onlyNotes);
    AddProperty(kStretchId, &o.stretchAudio);
    AddProperty(-1, &o.fileName);
    AddProperty(-1, &o.patternName);
}

bool CEditGrooveQuantizeDlg::OnInitDialog()
{
    // The items must be in place before the load branch of DoDataExchange selects one by index.
    // Their order gives the stored value, 0 to 3.
    for (const char* text : kOutsideTexts)
        m_outside->addItem(QString::fromUtf8(text));
    m_file->lineEdit()->setMaxLength(128);
    for (int i = 0; i < 3; ++i) {
        m_sliders[i]->setRange(0, 100);
        m_sliders[i]->setPageStep(10);
        QSlider* slider = m_sliders[i];
        // The slider runs opposite to the strength: position 30 means strength 70. Moving it
        // stores the strength in the option at once, and the edit is rewritten only if it shows
        // something else.
        QObject::connect(slider, &QSlider::valueChanged, this, [this, i](int position) {
            int strength = std::clamp(100 - position, 0, 100);
            const int editIds[3] = {kTimeId, kDurationId, kVelocityId};
            if (auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(this, editIds[i])))
                if (edit->text() != QString::number(strength))
                    edit->setText(QString::number(strength));
            Strength(i)->m_value = strength;
        });
    }
    // Stretching is switched off in the options before the base class initialises the page, and
    // its box is hidden below, so an earlier setting does not carry over.
    GetGrooveOptions().stretchAudio.m_value = 0;
    // The file and pattern lists are filled ahead of the base class's initialisation because the
    // load branch of DoDataExchange checks the stored indexes against the list counts.
    RefreshLists(false);
    CGenPropertyPage::OnInitDialog();
    if (QWidget* stretch = GetDlgItem(this, kStretchId))
        stretch->hide();
    UpdateButtons();
    return true;
}

// The clipboard is recognised by the text of its entry, so the same text typed into the combo also
// counts.
bool CEditGrooveQuantizeDlg::IsClipboardChosen() const
{
    return m_file->currentText() == kClipboard;
}

// Leaves the list empty for the clipboard, which has no named patterns, and when no path can be
// made from the file name.
void CEditGrooveQuantizeDlg::FillPatterns()
{
    m_pattern->clear();
    if (IsClipboardChosen())
        return;
    std::string path = MakeGrooveFilePath(GetGrooveFolder().GetPath(), m_file->currentText().toStdString());
    if (!path.empty())
        for (const std::string& name : ListGroovePatterns(path))
            m_pattern->addItem(QString::fromStdString(name));
}

void CEditGrooveQuantizeDlg::RefreshLists(bool reselect)
{
    // Read before clear(), which would lose the name that has to be found again when reselect is
    // false.
    QString keep = m_file->currentText();
    m_file->clear();
    if (GetGrooveClipboardClip())
        m_file->addItem(kClipboard);
    ScanGrooveFolder(GetGrooveFolder().GetPath(), "", "*.grv",
                     [this](const std::string&, const std::string& relative) {
                         m_file->addItem(QString::fromStdString(relative));
                     },
                     true);
    QString want = reselect ? QString::fromStdString(GrooveChosenFile()) : keep;
    int index = m_file->findText(want);
    // If the wanted name is gone, the first entry is taken, or none when the list is empty. With
    // the clipboard and a.grv listed and b.grv wanted, the clipboard ends up selected.
    m_file->setCurrentIndex(index >= 0 ? index : (m_file->count() ? 0 : -1));
    FillPatterns();
    if (reselect) {
        // The pattern can be looked up only now that FillPatterns has listed those of the selected
        // file. A name that is not found leaves the selection as it was.
        int p = m_pattern->findText(QString::fromStdString(GrooveChosenPattern()));
        if (p >= 0)
            m_pattern->setCurrentIndex(p);
    }
    UpdateButtons();
}

// Saving copies the combos into the options and the chosen names; loading, which also happens when
// pDX is null, goes the other way. Both directions end by setting the sliders and reading the
// pattern again, so the current pattern matches the controls afterwards.
void CEditGrooveQuantizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenPropertyPage::DoDataExchange(pDX);
    GrooveOptions& o = GetGrooveOptions();
    int timebase = ActiveTimebase();
    if (pDX && pDX->m_bSaveAndValidate) {
        bool clipboard = IsClipboardChosen();
        // Two empty names stand for the clipboard, and its display text is never stored as a
        // chosen file.
        GrooveChosenFile() = clipboard ? std::string() : m_file->currentText().toStdString();
        GrooveChosenPattern() = clipboard ? std::string() : m_pattern->currentText().toStdString();
        o.resolution.m_value = ReadResolutionCombo(m_resolution, timebase);
        o.outside.m_value = std::max(0, m_outside->currentIndex());
        o.fileIndex.m_value = m_file->currentIndex();
        o.patternIndex.m_value = m_pattern->currentIndex();
        o.fileName.m_text = m_file->currentText().toStdString();
        o.patternName.m_text = m_pattern->currentText().toStdString();
    } else {
        // The file goes first because its pattern list must be filled before the pattern index can
        // be checked against it. An index outside the list, such as 3 in a list of three, leaves
        // the selection alone.
        if (o.fileIndex.m_value >= 0 && o.fileIndex.m_value < m_file->count()) {
            m_file->setCurrentIndex(o.fileIndex.m_value);
            FillPatterns();
        }
        int choice = o.outside.m_value >= 0 && o.outside.m_value < 4 ? o.outside.m_value : 0;
        m_outside->setCurrentIndex(choice);
        if (o.patternIndex.m_value >= 0 && o.patternIndex.m_value < m_pattern->count())
            m_pattern->setCurrentIndex(o.patternIndex.m_value);
        FillResolutionCombo(m_resolution, o.resolution.m_value, timebase);
    }
    SyncSliders();
    LoadCurrentPattern();
}

void CEditGrooveQuantizeDlg::SyncSliders()
{
    for (int i = 0; i < 3; ++i) {
        // Without the blocker, setValue would run the valueChanged handler and write back to the
        // edit and the option. A stored 150 would ask for position -50, the slider would stop at
        // 0, and the handler would replace the 150 with 100.
        QSignalBlocker block(m_sliders[i]);
        m_sliders[i]->setValue(100 - Strength(i)->m_value);
    }
}

// An empty file name is treated like the clipboard. With no clip there, or no path for the file,
// the current pattern is set to null, so users of the slot must check for that. The clipboard
// groove is built with the resolution in the options, not the text in the combo.
void CEditGrooveQuantizeDlg::LoadCurrentPattern()
{
    int timebase = ActiveTimebase();
    if (IsClipboardChosen() || m_file->currentText().isEmpty()) {
        CStream* clip = GetGrooveClipboardClip();
        SetCurrentGroovePattern(clip ? MakeGrooveFromClip(*clip, GetGrooveOptions().resolution.m_value, timebase, nullptr)
                                     : nullptr);
        return;
    }
    std::string path = MakeGrooveFilePath(GetGrooveFolder().GetPath(), m_file->currentText().toStdString());
    SetCurrentGroovePattern(path.empty() ? nullptr
                                         : ReadGroovePattern(path, m_pattern->currentText().toStdString(),
                                                             static_cast<uint32_t>(timebase)));
    // The error id is taken and dropped, so a failed read shows no message from here. This matters
    // because the method runs on every edit of the file or pattern name.
    TakeGrooveErrorMessageId();
}

void CEditGrooveQuantizeDlg::ApplyStoredSettings()
{
    LoadCurrentPattern();
    const GroovePattern* p = GetCurrentGroovePattern();
    // A pattern without stored settings still becomes the current one, but the options and
    // controls stay as they are.
    if (!p || !(p->flags & grvSettings))
        return;
    GrooveOptions& o = GetGrooveOptions();
    o.resolution.m_value = p->resolution;
    FillResolutionCombo(m_resolution, o.resolution.m_value, ActiveTimebase());
    // Values from the file are forced into range before use: a window of 0 becomes 1 and 250
    // becomes 100, an outside choice beyond 0 to 3 becomes 0, and strengths are held to 0 to 100.
    o.sensitivity.m_value = std::clamp(p->window, 1, 100);
    if (auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(this, kSensitivityId)))
        edit->setText(QString::number(o.sensitivity.m_value));
    o.outside.m_value = p->choice >= 0 && p->choice < 4 ? p->choice : 0;
    m_outside->setCurrentIndex(o.outside.m_value);
    const int strengths[3] = {p->timeStrength, p->durationStrength, p->velocityStrength};
    const int editIds[3] = {kTimeId, kDurationId, kVelocityId};
    for (int i = 0; i < 3; ++i) {
        Strength(i)->m_value = std::clamp(strengths[i], 0, 100);
        if (auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(this, editIds[i])))
            edit->setText(QString::number(Strength(i)->m_value));
    }
    SyncSliders();
}

// OK and Define need at least one entry in the file list; audition also needs m_canAudition. The
// sheet's buttons are skipped while the page has no sheet.
void CEditGrooveQuantizeDlg::UpdateButtons()
{
    bool any = m_file->count() > 0;
    if (GetSheet()) {
        if (QWidget* ok = GetDlgItem(GetSheet(), IDOK))
            ok->setEnabled(any);
        if (QWidget* audition = GetDlgItem(GetSheet(), 1452))
            audition->setEnabled(any && m_canAudition);
    }
    if (QWidget* define = GetDlgItem(this, kDefineId))
        define->setEnabled(any);
}

// Reads the chosen groove afresh instead of using the current slot, puts the page's settings into
// it and runs the define dialog on it. If no pattern can be read, it returns before the dialog is
// shown.
void CEditGrooveQuantizeDlg::Define()
{
    bool clipboard = IsClipboardChosen();
    std::string file = clipboard ? std::string() : m_file->currentText().toStdString();
    std::string name = clipboard ? std::string() : m_pattern->currentText().toStdString();
    int resolution = ReadResolutionCombo(m_resolution, ActiveTimebase());
    GroovePatternPtr pattern;
    if (!file.empty()) {
        std::string path = MakeGrooveFilePath(GetGrooveFolder().GetPath(), file);
        if (!path.empty())
            pattern = ReadGroovePattern(path, name, static_cast<uint32_t>(ActiveTimebase()));
    } else if (CStream* clip = GetGrooveClipboardClip()) {
        pattern = MakeGrooveFromClip(*clip, resolution, ActiveTimebase(), nullptr);
    }
    TakeGrooveErrorMessageId();
    if (!pattern)
        return;
    GrooveOptions& o = GetGrooveOptions();
    pattern->flags |= grvSettings;
    pattern->resolution = resolution;
    pattern->window = o.sensitivity.m_value;
    // With nothing selected currentIndex() is -1, which is stored as choice 0.
    pattern->choice = std::max(0, m_outside->currentIndex());
    pattern->timeStrength = 100 - m_sliders[0]->value();
    pattern->durationStrength = 100 - m_sliders[1]->value();
    pattern->velocityStrength = 100 - m_sliders[2]->value();
    CGrooveDefineDlg dialog(*pattern, m_file->currentText(), file, name, this);
    if (g_defineRunner(dialog)) {
        pattern->hasName = true;
        pattern->name = dialog.GetPatternName();
        std::string path = MakeGrooveFilePath(GetGrooveFolder().GetPath(), dialog.GetFileName());
        if (!path.empty() &&
            WriteGroovePattern(path, *pattern, dialog.IsCurrentFormat(), AskBeforeRewritingNewer(this))) {
            // The chosen names change only after a successful write, so after a failure the
            // refresh below selects the earlier ones again.
            GrooveChosenFile() = dialog.GetFileName();
            GrooveChosenPattern() = dialog.GetPatternName();
            // A file in the folder may be a new one: its path relative to the folder is listed.
            std::string relative = MakeGrooveFilePath("", dialog.GetFileName());
            GrooveChosenFile() = relative.empty() ? dialog.GetFileName() : relative.substr(1);
            if (GetSheet())
                if (QWidget* cancel = GetDlgItem(GetSheet(), IDCANCEL))
                    if (auto* button = dynamic_cast<QAbstractButton*>(cancel))
                        button->setText(QStringLiteral("Close"));
        }
        // Runs after a failed write as well. The lists are rebuilt before ApplyStoredSettings,
        // which reads the file and pattern from the combos.
        ReportGrooveError();
        RefreshLists(true);
        ApplyStoredSettings();
    }
}

bool CEditGrooveQuantizeDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if ((id == kFileId || id == kPatternId) && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
        // The patterns have to be those of the new file before ApplyStoredSettings reads the
        // pattern combo.
        if (id == kFileId)
            FillPatterns();
        ApplyStoredSettings();
        UpdateButtons();
        return true;
    }
    if (id == kBrowseId && code == BN_CLICKED) {
        CGrooveBrowseDlg browse(GetGrooveFolder(), this);
        if (browse.exec() == QDialog::Accepted) {
            // Returning to the default folder clears the chosen file, so RefreshLists falls back
            // to the first entry.
            if (browse.WentToDefault()) {
                GetGrooveFolder().SetPath(GetGrooveFolder().GetDefault());
                GrooveChosenFile().clear();
            } else if (const QString path = browse.GetPathName(); !path.isEmpty()) {
                QFileInfo info(path);
                // The picked file's own folder becomes the groove folder. The bare file name is
                // then its path relative to that folder, which is the form RefreshLists searches
                // for.
                GetGrooveFolder().SetPath(info.absolutePath().toStdString());
                GrooveChosenFile() = info.fileName().toStdString();
            }
            RefreshLists(true);
            ApplyStoredSettings();
        }
        m_file->setFocus();
        return true;
    }
    if (id == kDefineId && code == BN_CLICKED) {
        Define();
        return true;
    }
    return CGenPropertyPage::OnCommand(id, code, ctrl);
}
