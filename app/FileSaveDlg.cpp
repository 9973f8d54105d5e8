/*
 * Keeps the file name and the chosen type in step, in both directions. A picked type goes through
 * OnTypeChange, which rewrites the name's extension; an edited name or a newly selected file goes
 * through OnNameChange, which moves the filter. Both store m_chosenType, one-based, and both
 * return at once while m_inChange is set, so neither answers a change made by the other.
 */
#include "app/FileSaveDlg.h"

#include "app/MarkMidiDlg.h"
#include "document/EnsureExtension.h"
#include "document/TunemillDoc.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>

namespace {

// String ids of each filter entry's extension.
const int kEntryExtension[8] = {16713, 16713, 16715, 16435, 16714, 16714, 16533, 16533};
// Indexed by file format. Types 3 and 4 are absent, so no format leads to them: format 2 gives
// type 5, and anything outside 0 to 5 gives type 1.
const int kFormatType[6] = {1, 2, 5, 6, 7, 8};

} // namespace

int CFileSaveDlg::TypeOfFormat(int fileFormat)
{
    return fileFormat >= 0 && fileFormat < 6 ? kFormatType[fileFormat] : 1;
}

QString CFileSaveDlg::ExtensionOfEntry(int entry)
{
    return entry >= 0 && entry < 8 ? LoadResText(kEntryExtension[entry]) : QString();
}

int CFileSaveDlg::EntryOfExtension(const QString& extension)
{
    // Case matters: ".MID" leaves the type as it is.
    const std::pair<const char*, int> map[] = {{".sqp", 0}, {".tpl", 2}, {".bun", 3}, {".mid", 4}, {".rmi", 7}};
    for (auto [ext, entry] : map)
        if (extension == QLatin1String(ext))
            return entry;
    return -1;
}

CFileSaveDlg::CFileSaveDlg(CSeq* song, int fileFormat, const QString& fileName, QWidget* parent)
    : CGenFileDialog(false, QString(), fileName, LoadFilterText(16706), parent), m_song(song)
{
    setWindowTitle(QStringLiteral("Save As"));
    m_chosenType = TypeOfFormat(fileFormat);
    m_inChange = true;
    SelectFilterIndex(m_chosenType - 1);
    m_inChange = false;
    QWidget* extra = ExtraArea();
    auto* row = new QHBoxLayout(extra);
    row->setContentsMargins(0, 0, 0, 0);
    auto* options = new QPushButton(LoadResText(16675), extra);
    SetDlgCtrlID(options, IDC_OPTIONS);
    row->addStretch(1);
    row->addWidget(options);
    connect(options, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
        OnTypeChange(int(nameFilters().indexOf(filter)));
    });
    if (QLineEdit* edit = NameEdit())
        connect(edit, &QLineEdit::textEdited, this, [this] { OnNameChange(); });
    connect(this, &QFileDialog::currentChanged, this, [this] { OnNameChange(); });
}

void CFileSaveDlg::OnTypeChange(int entry)
{
    if (m_inChange || entry < 0)
        return;
    QLineEdit* edit = NameEdit();
    QString name = edit ? edit->text() : QString();
    // An empty name becomes "*", so the new extension has something to follow.
    if (name.isEmpty())
        name = QStringLiteral("*");
    m_chosenType = entry + 1;
    const std::string changed = EnsureExtension(name.toStdString(), ExtensionOfEntry(entry).toStdString(), true);
    m_inChange = true;
    if (edit)
        edit->setText(QString::fromStdString(changed));
    m_inChange = false;
}

void CFileSaveDlg::OnNameChange()
{
    if (m_inChange)
        return;
    QLineEdit* edit = NameEdit();
    const QString name = edit ? edit->text() : QString();
    const int dot = name.lastIndexOf('.');
    if (dot < 0)
        return;
    const QString ext = name.mid(dot);
    const int current = m_chosenType - 1;
    // ext includes the dot, so ".mi" is still too short to judge. Types 5 and 6 share one
    // extension, so a name ending in it leaves type 6 alone instead of falling back to 5.
    if (ext.size() <= 3 || ext == ExtensionOfEntry(current))
        return;
    const int entry = EntryOfExtension(ext);
    if (entry < 0)
        return;
    // For "song.mid" under type 1 the entry is 4, so the type becomes 5 and the filter follows.
    m_chosenType = entry + 1;
    m_inChange = true;
    SelectFilterIndex(entry);
    m_inChange = false;
}

void CFileSaveDlg::OnOptions()
{
    CMarkMidiDlg dlg(this);
    dlg.SetMark(m_song && m_song->GetMarkForMediaPlayer());
    // Without a song the dialog shows the mark off, and OK changes nothing.
    if (dlg.DoModal() == IDOK && m_song) {
        // The mark goes into the song right away, not when the file is saved, so the document
        // counts as modified from here on.
        m_song->SetMarkForMediaPlayer(dlg.GetMark());
        if (CTunemillDoc* doc = CTunemillDoc::FromSong(m_song))
            doc->SetModifiedFlag(true);
        // The change is made already: Cancel only closes the dialog now.
        if (auto* box = findChild<QDialogButtonBox*>())
            if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
                cancel->setText(LoadResText(17272));
    }
    // Moves the focus from the button back to Qt's file list.
    if (QAbstractItemView* list = findChild<QListView*>(QStringLiteral("listView")))
        list->setFocus();
}
