// "SoundFont Banks" (see SoundFontsDlg.h).
#include "app/SoundFontsDlg.h"

#include "app/AppUserFolders.h"
#include "app/GenFileDialog.h"
#include "app/SoundFontSupport.h"
#include "document/TunemillDoc.h"
#include "engine/SoundFontBanks.h"
#include "platform/ui/InterfaceFont.h"
#include "props/PropText.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"
#include "song/Seq.h"
#include "ui/SinglePropDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Shared by every dialog of this class; while it is empty, ChooseFile opens the real file dialog.
CSoundFontsDlg::FileChooser g_chooser;

// A row: the bank number as "%3d", then at five average character widths its file.
class CBankRowDelegate : public QStyledItemDelegate {
public:
    CBankRowDelegate(CTunemillDoc& doc, QObject* parent) : QStyledItemDelegate(parent), m_doc(doc) {}
    // An item holds only its bank number, under Qt::UserRole. The file name is looked up in the
    // song at each paint, so a changed bank needs a repaint and no update of the item.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        p->setFont(CInterfaceFont::Normal());
        const int bank = index.data(Qt::UserRole).toInt();
        const QFontMetrics metrics(CInterfaceFont::Normal());
        QRect r = option.rect;
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QString::asprintf("%3d", bank));
        r.setLeft(r.left() + 5 * metrics.averageCharWidth());
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, RowText(bank));
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
            // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and
            // height, so it is shrunk to keep the dotted frame inside the row.
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), QFontMetrics(CInterfaceFont::Normal()).height());
    }
    QString RowText(int bank) const
    {
        if (bank == 0)
            return QStringLiteral("General MIDI");
        // A document without a song shows its rows as "<blank>", just like banks with no file.
        const std::string file = m_doc.GetSong() ? GetSongSoundFont(*m_doc.GetSong(), bank) : std::string();
        return file.empty() ? QStringLiteral("<blank>") : QString::fromStdString(file);
    }

private:
    CTunemillDoc& m_doc;
};

std::string ChooseFile(const std::string& folder, const std::string& present, QWidget* parent)
{
    if (g_chooser)
        return g_chooser(folder, present);
    // Only the file name of the present file is kept and joined to the folder the caller picked,
    // because the file's own folder may be gone. With folder "/songs" and present "/old/a.sf2" the
    // dialog starts at "/songs/a.sf2".
    const QString start = present.empty() ? QString::fromStdString(folder)
                                          : QString::fromStdString(folder + "/" + QFileInfo(QString::fromStdString(present)).fileName().toStdString());
    // Both cases of the extension: this system's names are case-sensitive.
    return QFileDialog::getOpenFileName(parent, LoadResText(17124), start, QStringLiteral("SoundFont (*.SF2 *.sf2)"))
        .toStdString();
}

}  // namespace

void CSoundFontsDlg::SetFileChooser(FileChooser chooser) { g_chooser = std::move(chooser); }

CSoundFontsDlg::CSoundFontsDlg(CTunemillDoc& doc, CSoundFontBanks& banks, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_doc(doc), m_banks(banks)
{
    setWindowTitle(QStringLiteral("SoundFont Banks"));
    m_list = new QListWidget(this);
    m_list->setGeometry(8, 8, 330, 220);
    m_list->setItemDelegate(new CBankRowDelegate(doc, m_list));
    // Rows share one height, so the view need not ask the delegate for the size of each of the 128
    // items.
    m_list->setUniformItemSizes(true);
    ::SetDlgCtrlID(m_list, kListId);
    // Items are added in bank order, so row number and bank number are the same; OnInitDialog
    // relies on this when it selects row 1.
    for (int bank = 0; bank < 128; ++bank) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, bank);
    }
    QObject::connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
    // A double click acts as Attach.
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        // The zero timer runs Attach from the event loop, after the list has finished with the
        // double click; otherwise the modal file dialog would open inside the list's own mouse
        // handling.
        if (SelectedBank() > 0)
            QTimer::singleShot(0, this, [this] { Attach(); });
    });
    m_attach = AddButton(kAttachId, QStringLiteral("&Attach..."), CRect(348, 8, 438, 31));
    m_detach = AddButton(kDetachId, QStringLiteral("&Detach"), CRect(348, 39, 438, 62));
    AddButton(kLocationsId, QStringLiteral("&Locations..."), CRect(348, 70, 438, 93));
    AddButton(IDOK, QStringLiteral("&Close"), CRect(348, 205, 438, 228), true);
    SetClientSize(446, 236);
}

bool CSoundFontsDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    // Bank 1 is the first that can have a file. Calling OnSelChange directly sets the buttons
    // without depending on a selection signal.
    m_list->setCurrentRow(1);
    OnSelChange();
    return true;
}

bool CSoundFontsDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    switch (id) {
    case kAttachId: Attach(); return true;
    case kDetachId: Detach(); return true;
    case kLocationsId: EditLocations(); return true;
    default: return CGenDialog::OnCommand(id, code, ctrl);
    }
}

int CSoundFontsDlg::SelectedBank() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // With no current row the result is -1, so a caller's single test for "greater than 0" rules
    // out both a missing selection and bank 0.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void CSoundFontsDlg::OnSelChange()
{
    // Row 0 is the synthesizer's own set: nothing to attach or detach there.
    const bool bank = SelectedBank() > 0;
    m_attach->setEnabled(bank);
    m_detach->setEnabled(bank);
}

void CSoundFontsDlg::Redraw()
{
    // Repainting is enough, since the delegate reads the names afresh. The focus goes back to the
    // list because a button or the file dialog may have taken it.
    m_list->viewport()->update();
    m_list->setFocus();
}

// Looks for a starting folder in three steps: that of the bank's present file if it still exists,
// that of the document, then the user's songs folder. For a document at "/music/tune" whose bank
// has no file, the dialog starts in "/music"; a document never saved has an empty path and falls
// through to the songs folder.
void CSoundFontsDlg::Attach()
{
    const int bank = SelectedBank();
    CSeq* song = m_doc.GetSong();
    if (bank <= 0 || !song)
        return;
    const std::string project = m_doc.GetPathName();
    const std::string present = ResolveSoundFontName(project, GetSongSoundFont(*song, bank));
    std::string folder = present.empty() ? std::string() : QFileInfo(QString::fromStdString(present)).absolutePath().toStdString();
    if (folder.empty() || !QFileInfo(QString::fromStdString(folder)).isDir())
        folder = project.empty() ? std::string() : QFileInfo(QString::fromStdString(project)).absolutePath().toStdString();
    if (folder.empty())
        if (const CUserPath* songs = GetAppUserFolder("SqpFolder"))
            folder = songs->GetDefault();
    const std::string chosen = ChooseFile(folder, present, this);
    // Cancelling gives an empty name, and a name that is not an existing file is ignored too; in
    // both cases the bank and the modified flag stay as they were.
    if (!chosen.empty() && QFileInfo(QString::fromStdString(chosen)).isFile()) {
        // Override cursors form a stack, so this call must be paired with the restore below on
        // every way out.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_banks.Attach(song, project, bank, chosen);
        QApplication::restoreOverrideCursor();
        m_doc.SetModifiedFlag(true);
    }
    Redraw();
}

void CSoundFontsDlg::Detach()
{
    const int bank = SelectedBank();
    // The row test comes first, so bank 0 never reaches m_banks; the document counts as modified
    // only if Detach reports that it did something.
    if (bank > 0 && m_banks.Detach(m_doc.GetSong(), bank))
        m_doc.SetModifiedFlag(true);
    Redraw();
}

void CSoundFontsDlg::EditLocations()
{
    CRegKey key("SoundFonts");
    // The dialog edits this copy of the stored folders, so leaving it without OK changes nothing
    // in the settings.
    CPropText folders(key.GetStringEx("SearchFolders", ""), 1024);
    CSinglePropDlg dlg(&folders, 17125, 17126, 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    CRegKey("SoundFonts", CRegKey::modeCreate).SetString("SearchFolders", folders.m_text.c_str());
    m_doc.SetModifiedFlag(true);
}

void RunSoundFontsDialog(CTunemillDoc& doc, QWidget* parent)
{
    CSoundFontsDlg dlg(doc, AppSoundFontBanks(), parent);
    dlg.DoModal();
    // Sent however the dialog was closed: Attach and Detach take effect at once, and closing does
    // not undo them.
    doc.NotifyViews(nullptr, 22, -1);
}
