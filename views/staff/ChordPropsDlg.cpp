/*
 * Edits a copy of a chord, with its name, group and fret grid, against the program's chord
 * library. Picking a group sets m_groupClip, the clip whose chords are listed; picking a name
 * copies the stored chord into m_chord, which the grid also edits directly. Save and Delete change
 * the library and write it out. After these and after an import the lists are filled again,
 * because their items hold track keys and event indexes. Play and a drag on the grid sound strings
 * through the audition track. RunChordPropsDialog hands the edited chord to the caller on OK.
 */
#include "views/staff/ChordPropsDlg.h"

#include "notation/ChordLibrary.h"
#include "platform/ui/MessageBox.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/base/ViewTransport.h"
#include "ui/ActiveSong.h"
#include "ui/PercentDoneDlg.h"
#include "ui/UiStrings.h"
#include "views/timeline/ChordDialogHook.h"
#include "views/staff/ChordGridControl.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The finger value of each radio button, in button order: four fingers, thumb, open, muted.
constexpr int kFingerValues[7] = {1, 2, 3, 4, 5, 0, -1};

QString& ChordImportFolder()
{
    // Static, so the next dialog's import starts in the folder used last.
    static QString folder;
    return folder;
}

void WarnText(const std::string& text)
{
    WarningMessageText(QString::fromStdString(text));
}

} // namespace

std::function<QString(QWidget*, const QString&)>& CChordPropsDlg::ImportFileChooser()
{
    static std::function<QString(QWidget*, const QString&)> chooser = [](QWidget* parent, const QString& folder) {
        QString filter = LoadUiString(kStrImportFilter);
        const QStringList parts = filter.split(QLatin1Char('^'));
        // The text is split at '^' and put into the form Qt's file dialog expects: "Chords^*.abc"
        // becomes "Chords (*.abc)". Without a '^' it is passed on as it is.
        if (parts.size() >= 2)
            filter = parts[0] + QStringLiteral(" (") + parts[1] + QLatin1Char(')');
        return QFileDialog::getOpenFileName(parent, LoadUiString(kStrImportTitle), folder, filter);
    };
    return chooser;
}

// The chord is copied, so nothing reaches the caller's event before OK. The active song is
// remembered here, before the body may replace it, and the destructor puts it back.
CChordPropsDlg::CChordPropsDlg(const CEvent& chord, CTrack* audition, QWidget* parent, CSeq* song)
    : CGenDialog(kTemplateId, parent), m_chord(chord), m_audition(audition), m_previousActiveSong(GetActiveSong())
{
    // The bound time is formatted and parsed through the active song: without it the field stays
    // empty and OK is refused.
    if (!song && audition)
        song = audition->GetSeq();
    if (song)
        SetActiveSong(song);
    setWindowTitle(QStringLiteral("Chord Properties"));
    m_time.m_value = chord.GetTime();
    m_nameText = QString::fromUtf8(chord.GetText() ? chord.GetText() : "");
    AddStatic(0, QStringLiteral("Ti&me:"), CRect(10, 12, 60, 30))->setBuddy(AddEdit(kTimeId, CRect(62, 10, 190, 32)));
    m_name = AddCombo(kNameId, CRect(62, 40, 190, 64), true);
    AddStatic(0, QStringLiteral("&Name:"), CRect(10, 42, 60, 62))->setBuddy(m_name);
    m_group = AddCombo(kGroupId, CRect(62, 72, 190, 96), true, true);
    AddStatic(0, QStringLiteral("&Group:"), CRect(10, 74, 60, 94))->setBuddy(m_group);
    m_fingerLabel = AddStatic(kFingerLabelId, QStringLiteral("Finger"), CRect(10, 108, 190, 126));
    const char* fingerTexts[7] = {"&1", "&2", "&3", "&4", "&T", "&O", "&X"};
    // The four fingers on one row, thumb, open and muted below: seven in one row of the column
    // leave no room between a label and the next button.
    for (int i = 0; i < 7; ++i) {
        // Button 5 (open) falls in column 1 of the second row, x 60 to 102.
        const int column = i < 4 ? i : i - 4, top = i < 4 ? 128 : 150;
        m_fingers[i] = AddRadio(kFingerFirstId + i, QString::fromUtf8(fingerTexts[i]),
                                CRect(14 + 46 * column, top, 56 + 46 * column, top + 20), i == 0);
        QObject::connect(m_fingers[i], &QRadioButton::clicked, this, [this] {
            // Choosing a finger turns Delete back to the chord, as focus on the name box does.
            m_groupFocus = false;
            m_grid->finger = GetFinger();
        });
    }
    auto* box = new QGroupBox(this);
    box->setObjectName(QString::number(kGridBoxId));
    box->setGeometry(205, 10, 200, 230);
    m_grid = new CChordGridControl(box);
    // Inside the frame, 2 pixels in at the sides and bottom and 8 at the top.
    m_grid->setGeometry(2, 8, 196, 220);
    // The grid works on the dialog's copy itself, so its clicks need no transfer back.
    m_grid->SetChord(&m_chord);
    // setChecked does not emit clicked, so following the grid's choice does not run the handlers
    // above.
    m_grid->onFingerChanged = [this] {
        for (int i = 0; i < 7; ++i)
            m_fingers[i]->setChecked(kFingerValues[i] == m_grid->finger);
    };
    m_grid->soundString = [this](int s, bool on) { Sound(s, on); };
    AddStatic(0, QStringLiteral("Press New Grid for an empty chord grid.  Choose Finger and click at each desired point on the grid."),
              CRect(10, 178, 195, 250))
        ->setWordWrap(true);
    const std::pair<int, const char*> buttons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {kSaveId, "&Save"},
                                                   {kDeleteId, "&Delete"}, {kImportId, "&Import..."},
                                                   {kNewGridId, "Ne&w Grid"}, {kRemoveGridId, "&Remove Grid"},
                                                   {kPlayId, "&Play"}, {ID_HELP, "Help"}};
    int y = 10;
    for (const auto& [id, text] : buttons) {
        QPushButton* b = AddButton(id, QString::fromUtf8(text), CRect(420, y, 510, y + 23), id == IDOK);
        // GetButton finds a button by this object name.
        b->setObjectName(QString::number(id));
        y += 27;
        if (id == IDOK || id == IDCANCEL || id == ID_HELP)
            continue;
        QObject::connect(b, &QPushButton::clicked, this, [this, id = id] {
            switch (id) {
            case kSaveId: OnSave(); break;
            case kDeleteId: OnDelete(); break;
            case kImportId: OnImport(); break;
            case kNewGridId: OnNewGrid(); break;
            case kRemoveGridId: OnRemoveGrid(); break;
            default: OnPlay(); break;
            }
        });
    }
    SetClientSize(520, 258);
    BindProperty(kTimeId, &m_time);

    // activated and textEdited come only from the user, so filling a list or setting a text from
    // code does not start these handlers.
    QObject::connect(m_name, &QComboBox::activated, this, [this](int) { OnSelChangeName(); });
    QObject::connect(m_group, &QComboBox::activated, this, [this](int) { OnSelChangeGroup(); });
    QObject::connect(m_name->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { OnEditChangeName(); });
    QObject::connect(m_group->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { OnEditChangeGroup(); });
    // The focus may land on an editable box or on its line edit, so both are watched.
    m_group->installEventFilter(this);
    m_name->installEventFilter(this);
    m_name->lineEdit()->installEventFilter(this);
    m_group->lineEdit()->installEventFilter(this);
    m_playTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the strings' 166 ms and the last one's full second
    // are kept to the millisecond.
    m_playTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_playTimer, &QTimer::timeout, this, [this] { PlayStep(); });
}

CChordPropsDlg::~CChordPropsDlg()
{
    // Sounding strings are stopped first, while the dialog's song is still the active one.
    StopPlaying();
    SetActiveSong(m_previousActiveSong);
}

QPushButton* CChordPropsDlg::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

int CChordPropsDlg::GetFinger() const
{
    for (int i = 0; i < 7; ++i)
        if (m_fingers[i]->isChecked())
            return kFingerValues[i];
    return 1;
}

bool CChordPropsDlg::OnInitDialog()
{
    const bool answer = CGenDialog::OnInitDialog();
    // The groups come first: FillGroupList sets the clip that FillNameList reads.
    FillGroupList();
    FillNameList();
    m_fingers[0]->setChecked(true);
    m_grid->finger = 1;
    m_name->setFocus();
    UpdateButtons(kNameId, false);
    return answer;
}

void CChordPropsDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        // The texts are cut here, the name to 128 characters and the group to 63.
        m_nameText = m_name->currentText().left(128);
        m_groupText = m_group->currentText().left(63);
    } else {
        m_name->setEditText(m_nameText);
        m_group->setEditText(m_groupText);
    }
}

void CChordPropsDlg::FillGroupList()
{
    CChordLibrary* library = GetProgramChordLibrary(true);
    // An empty group falls back to the default name. A name the library does not have ends with no
    // selection, no clip and an empty text.
    if (m_groupText.isEmpty())
        m_groupText = LoadUiString(kStrGuitar);
    QSignalBlocker block(m_group);
    m_group->clear();
    m_groupClip = nullptr;
    int selected = -1;
    if (library) {
        const CDict<int, CTrack*>& tracks = library->GetSong()->GetTracks();
        // Each item carries its track's key rather than its position, because GetTrack is asked by
        // key later.
        for (int i = 0; i < tracks.GetCount(); ++i)
            m_group->addItem(QString::fromUtf8(tracks.GetValueAt(i)->GetName()), tracks.GetKeyAt(i));
        // Case does not matter in the match, and among equal names the last one wins.
        for (int i = 0; i < m_group->count(); ++i)
            if (m_group->itemText(i).compare(m_groupText, Qt::CaseInsensitive) == 0) {
                selected = i;
                m_groupClip = CChordLibrary::GroupClip(library->GetSong()->GetTrack(m_group->itemData(i).toInt()));
            }
    }
    m_group->setCurrentIndex(selected);
    if (selected < 0)
        m_groupText.clear();
    m_group->setEditText(m_groupText);
}

void CChordPropsDlg::FillNameList()
{
    // An item's data is the chord's index in the clip, which counts events of other types too and
    // holds only until the clip changes. That is why the list is filled again after each store or
    // delete. The name text stays in the field with no item selected.
    QSignalBlocker block(m_name);
    m_name->clear();
    if (m_groupClip)
        for (int i = 0; i < m_groupClip->GetEventCount(); ++i) {
            const CEvent* e = m_groupClip->GetEventPtr(i, nullptr);
            if (e && e->GetType() == CEvent::Chord)
                m_name->addItem(QString::fromUtf8(e->GetText()), i);
        }
    m_name->setCurrentIndex(-1);
    m_name->setEditText(m_nameText);
}

// The first argument tells which field changed. Save is on for a group that is not listed, since
// saving creates it, and for a listed one only with a clip and a grid: a listed "Guitar" without a
// grid cannot be saved to, an unlisted "Guitar 2" can. Delete needs a picked group and is off
// while text is being typed.
void CChordPropsDlg::UpdateButtons(int from, bool typing)
{
    const bool hasGrid = m_chord.GetChordStringCount() > 0;
    if (from == kTimeId) {
        GetButton(kSaveId)->setEnabled(false);
        GetButton(kDeleteId)->setEnabled(false);
    } else {
        const bool groupListed = m_group->findText(m_group->currentText(), Qt::MatchFixedString) >= 0;
        GetButton(kSaveId)->setEnabled(!groupListed || (m_groupClip && hasGrid));
        GetButton(kDeleteId)->setEnabled(m_groupClip && m_group->currentIndex() >= 0 && !typing);
    }
    GetButton(kRemoveGridId)->setEnabled(hasGrid);
    GetButton(kPlayId)->setEnabled(hasGrid);
    m_fingerLabel->setEnabled(hasGrid);
    for (QRadioButton* r : m_fingers)
        r->setEnabled(hasGrid);
}

// The grid is dropped first, so without a matching item the chord ends up with none. A stored
// chord replaces the whole event, so the time of the edited chord is kept aside and set again.
void CChordPropsDlg::ApplyLibraryChord(int index)
{
    m_chord.SetChordStringCount(0);
    if (index >= 0 && m_groupClip && m_name->itemText(index) == m_nameText) {
        const CEvent* stored = m_groupClip->GetEventPtr(m_name->itemData(index).toInt(), nullptr);
        if (stored) {
            const int32_t time = m_chord.GetTime();
            m_chord = *stored;
            m_chord.SetTime(time);
        }
    }
    m_grid->update();
}

void CChordPropsDlg::OnSelChangeName()
{
    UpdateData(true);
    const int index = m_name->currentIndex();
    // UpdateData cuts the text at 128 characters; the item's own text is taken so that the
    // comparison in ApplyLibraryChord also holds for a longer name.
    if (index >= 0)
        m_nameText = m_name->itemText(index);
    m_chord.SetText(m_nameText.toUtf8().constData());
    ApplyLibraryChord(index);
    UpdateButtons(kNameId, false);
}

void CChordPropsDlg::OnSelChangeGroup()
{
    UpdateData(true);
    const int index = m_group->currentIndex();
    CChordLibrary* library = GetProgramChordLibrary(true);
    if (index >= 0)
        m_groupText = m_group->itemText(index);
    CStream* clip = index >= 0 && library
                        ? CChordLibrary::GroupClip(library->GetSong()->GetTrack(m_group->itemData(index).toInt()))
                        : nullptr;
    // Picking the same group again keeps the name list, while a missing clip goes on and empties
    // it.
    if (clip && clip == m_groupClip)
        return;
    m_groupClip = clip;
    FillNameList();
    UpdateButtons(kGroupId, false);
}

void CChordPropsDlg::OnEditChangeName()
{
    if (m_inEdit)
        return;
    // The flag keeps changes made to the fields during the handler from entering it again.
    m_inEdit = true;
    UpdateData(true);
    // Typing renames the chord but leaves its grid alone; only picking a name from the list loads
    // a stored one.
    m_chord.SetText(m_nameText.toUtf8().constData());
    m_grid->update();
    UpdateButtons(kNameId, true);
    m_inEdit = false;
}

void CChordPropsDlg::OnEditChangeGroup()
{
    if (m_inEdit)
        return;
    m_inEdit = true;
    UpdateData(true);
    // Typed text drops the clip even when it matches a listed group, so Save stays off for such a
    // name until the group is picked from the list.
    m_groupClip = nullptr;
    FillNameList();
    UpdateButtons(kGroupId, true);
    m_inEdit = false;
}

bool CChordPropsDlg::SaveLibrary()
{
    CChordLibrary* library = GetProgramChordLibrary(true);
    return library && library->Save(WarnText);
}

// Works in up to two steps. An unknown group is created and FillGroupList then selects it, which
// sets m_groupClip for the second step, storing the chord. Without a grid only the group is made.
// The library is written after each step, so the new group stays even if storing the chord fails.
void CChordPropsDlg::OnSave()
{
    UpdateData(true);
    CChordLibrary* library = GetProgramChordLibrary(true);
    if (!library)
        return;
    if (!m_groupText.isEmpty() && !library->FindGroup(m_groupText.toUtf8().constData())) {
        if (!library->AddGroup(m_groupText.toUtf8().constData())) {
            WarningMessageText(LoadUiString(kStrOutOfMemory));
            return;
        }
        SaveLibrary();
        FillGroupList();
        UpdateButtons(kGroupId, false);
        FillNameList();
    }
    if (m_groupClip && m_chord.GetChordStringCount() > 0) {
        m_chord.SetText(m_nameText.toUtf8().constData());
        if (CChordLibrary::StoreChord(m_groupClip, m_chord) < 0) {
            WarningMessageText(LoadUiString(kStrOutOfMemory));
            return;
        }
        SaveLibrary();
        FillNameList();
    }
}

void CChordPropsDlg::OnDelete()
{
    UpdateData(true);
    CChordLibrary* library = GetProgramChordLibrary(true);
    if (!library)
        return;
    if (m_groupFocus) {
        const int index = m_group->currentIndex();
        if (index < 0 || !m_groupClip) {
            MessageBeep();
            return;
        }
        const QString question = LoadUiString(kStrDeleteGroup).replace(QStringLiteral("%s"), m_groupText);
        if (MessageBoxText(this, question, QString(), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
        CTrack::Destroy(library->GetSong()->GetTrack(m_group->itemData(index).toInt()));
        SaveLibrary();
        // With the text empty, FillGroupList looks for the default group, and it also forgets the
        // clip taken from the destroyed track.
        m_groupText.clear();
        FillGroupList();
        UpdateButtons(kGroupId, false);
        if (m_group->count() > 0) {
            // The group that follows takes the deleted one's place; after deleting the last, index
            // 3 of 4, index 2 is picked. setCurrentIndex does not emit activated, so the handler
            // is called directly.
            m_group->setCurrentIndex(std::min(index, m_group->count() - 1));
            OnSelChangeGroup();
        }
        FillNameList();
        return;
    }
    // A name that stands in the field without a selected item is looked up by its exact text, case
    // included.
    const int index = m_name->currentIndex() >= 0 ? m_name->currentIndex() : m_name->findText(m_nameText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 || !m_groupClip) {
        MessageBeep();
        return;
    }
    QString question = LoadUiString(kStrDeleteChord);
    question.replace(question.indexOf(QStringLiteral("%s")), 2, m_nameText);
    question.replace(question.indexOf(QStringLiteral("%s")), 2, m_groupText);
    if (MessageBoxText(this, question, QString(), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    m_groupClip->DeleteEvents(m_name->itemData(index).toInt(), 1);
    SaveLibrary();
    m_nameText.clear();
    m_chord.SetText("");
    FillNameList();
    // The neighbour is loaded into the dialog. When no chord is left, the grid stays as it is and
    // only the name is gone.
    if (m_name->count() > 0) {
        m_name->setCurrentIndex(std::min(index, m_name->count() - 1));
        OnSelChangeName();
    }
}

void CChordPropsDlg::OnImport()
{
    const QString path = ImportFileChooser() ? ImportFileChooser()(this, ChordImportFolder()) : QString();
    if (path.isEmpty())
        return;
    // "/songs/a.abc" leaves "/songs", and a path without a slash leaves an empty folder. The
    // folder is kept even if the import fails.
    ChordImportFolder() = path.left(std::max<int>(path.lastIndexOf(QLatin1Char('/')), 0));
    CChordLibrary* library = GetProgramChordLibrary(true);
    if (!library) {
        WarningMessageText(LoadUiString(kStrOutOfMemory));
        return;
    }
    const QString caption = LoadUiString(kStrImportProgress);
    const CChordLibrary::EImport result = library->Import(
        path.toStdString(), [&](int percent) { return UpdatePercentDoneDlg(this, percent, 100, caption, true) != 0; }, WarnText);
    UpdatePercentDoneDlg(this, 0, 0, caption, true);
    if (result == CChordLibrary::ImportCancelled || result == CChordLibrary::ImportFailed) {
        if (result == CChordLibrary::ImportFailed)
            WarningMessageText(LoadUiString(kStrOutOfMemory));
        // The library in memory holds part of the import: it is read from its file again.
        DiscardProgramChordLibrary();
        // The clip belonged to the discarded library, so the pointer is cleared before the dialog
        // closes.
        m_groupClip = nullptr;
        reject();
        return;
    }
    FillGroupList();
    // -1 stands for no field, so Save and Delete follow the group and the grid.
    UpdateButtons(-1, false);
    FillNameList();
}

void CChordPropsDlg::OnNewGrid()
{
    // Stopping a string sends a key computed from its present fret, so a drag's sounds are ended
    // before the chord changes.
    m_grid->CancelGesture();
    m_chord.SetChordStringCount(6);
    m_grid->update();
    m_name->setFocus();
    UpdateButtons(kNameId, false);
    m_fingers[0]->setChecked(true);
    m_grid->finger = 1;
}

void CChordPropsDlg::OnRemoveGrid()
{
    m_grid->CancelGesture();
    if (m_chord.GetChordStringCount() > 0) {
        m_chord.SetChordStringCount(0);
        m_grid->update();
        m_name->setFocus();
        UpdateButtons(kNameId, false);
    }
}

// The key is the open string's plus the fret, so fret 3 sounds three semitones above the open
// string; a negative fret counts as 0. Velocity 0 makes the note a stop. The flag in m_highlights
// both colours the string during Play and tells StopPlaying what still sounds. Without an audition
// track nothing is sent and no flag is set.
void CChordPropsDlg::Sound(int string, bool on)
{
    if (!m_audition || string < 0 || string >= 6)
        return;
    CEvent note;
    note.Init(CEvent::Note, 0);
    note.SetChannel(std::max(m_audition->GetChannel(), 0));
    note.SetKey(kOpenStrings[string] + std::max(m_chord.GetChordFret(string), 0));
    note.SetVelocity(on ? 100 : 0);
    SongTransport(m_audition->GetSeq()).SendTrackEventNow(m_audition, note);
    m_highlights[string] = on;
    m_grid->update();
}

void CChordPropsDlg::OnPlay()
{
    // The drag is ended first, because CancelGesture clears the highlights that are set below.
    m_grid->CancelGesture();
    if (m_chord.GetChordStringCount() != 6) {
        MessageBeep();
        return;
    }
    StopPlaying();
    m_grid->SetHighlights(m_highlights);
    // A timer walks the strings instead of a busy wait, so the dialog stays alive meanwhile.
    m_playStep = 0;
    PlayStep();
}

// m_playStep is the next string to sound, 6 when only the final hold is left, and -1 when idle.
// With strings 0 and 5 muted, strings 1 to 4 start kPlayStepMs apart; after string 4 the search
// for another reaches 6, so the timer waits kPlayHoldMs and the following call stops the chord.
// Strings ring on together until then. If all six are muted, the first call stops at once.
void CChordPropsDlg::PlayStep()
{
    while (m_playStep >= 0 && m_playStep < 6 && m_chord.GetChordFinger(m_playStep) == -1)
        ++m_playStep;
    if (m_playStep >= 0 && m_playStep < 6) {
        Sound(m_playStep, true);
        ++m_playStep;
        int next = m_playStep;
        while (next < 6 && m_chord.GetChordFinger(next) == -1)
            ++next;
        m_playTimer.start(next < 6 ? kPlayStepMs : kPlayHoldMs);
        if (next >= 6)
            m_playStep = 6;
        return;
    }
    StopPlaying();
}

void CChordPropsDlg::StopPlaying()
{
    m_playTimer.stop();
    // When nothing is playing the highlights are left alone, since they may belong to a drag on
    // the grid.
    if (m_playStep < 0)
        return;
    m_playStep = -1;
    for (int s = 0; s < 6; ++s)
        if (m_highlights[s])
            Sound(s, false);
    m_grid->SetHighlights(nullptr);
}

bool CChordPropsDlg::eventFilter(QObject* watched, QEvent* e)
{
    // Delete acts on the group while the group box had the focus last.
    if (e->type() == QEvent::FocusIn) {
        // Focus going to any other control changes nothing, so a click on Delete still finds which
        // box had it last.
        if (watched == m_group || watched == m_group->lineEdit())
            m_groupFocus = true;
        else if (watched == m_name || watched == m_name->lineEdit())
            m_groupFocus = false;
    }
    return CGenDialog::eventFilter(watched, e);
}

void CChordPropsDlg::OnCancel()
{
    StopPlaying();
    CGenDialog::OnCancel();
}

bool RunChordPropsDialog(CEvent& chord, CTrack* track, QWidget* parent)
{
    // Without a library the dialog is not opened at all, and the caller's chord stays untouched,
    // as it does on Cancel.
    if (!GetProgramChordLibrary(true)) {
        WarningMessageText(LoadUiString(CChordPropsDlg::kStrOutOfMemory));
        return false;
    }
    CChordPropsDlg dlg(chord, track, parent);
    if (dlg.DoModal() != IDOK)
        return false;
    // The time field is bound to m_time and not to the dialog's chord, so the edited time has to
    // be put into the result separately.
    const int32_t time = dlg.m_time.m_value;
    chord = dlg.Chord();
    chord.SetTime(time);
    return true;
}

namespace {

// The event list's chord cell opens the dialog; this library is taken whole, so the hook is in
// place from the start.
[[maybe_unused]] const bool g_chordCellHooked = (SetChordDialogHook([](QWidget* parent, CEvent& chord, CTrack* track) {
                                                     return RunChordPropsDialog(chord, track, parent);
                                                 }),
                                                 true);

} // namespace
