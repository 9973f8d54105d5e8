/*
 * Lists the layout files of one folder by name and lets the user add, delete, rename or choose
 * one. Adding, deleting and renaming work on the files themselves, after which FillList reads the
 * folder again and selects a fitting entry. Choosing only stores the entry's name and kind as the
 * dialog closes; no layout is loaded here. The two check boxes write their options as soon as they
 * are toggled, so Cancel does not take them back.
 */
#include "app/WindowLayoutsDlg.h"

#include "document/WindowLayout.h"
#include "document/WindowLayoutOptions.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "ui/SinglePropDlg.h"
#include "ui/UiStrings.h"
#include "props/PropText.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

// Shared by all instances of the dialog. While it is set, AskName calls it instead of opening the
// name dialog.
CWindowLayoutsDlg::NamePrompt g_namePrompt;

// The 16-pixel picture is drawn one pixel down, which leaves one pixel free above and below it.
constexpr int kItemHeight = 18;

// The layout file's picture: a sheet with three window outlines on it.
QPixmap LayoutFileIcon()
{
    // Built at the first call and not at program start, because a QPixmap needs the
    // QGuiApplication to exist. Later calls share the same picture.
    static QPixmap icon = [] {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setPen(QColor(64, 64, 64));
        g.setBrush(Qt::white);
        // An outline drawn with a one-pixel pen covers one pixel more than the given size: 13 by
        // 15 from (1, 0) fills columns 1 to 14 and rows 0 to 15, the full height of the picture.
        g.drawRect(1, 0, 13, 15);
        g.setBrush(QColor(120, 160, 220));
        g.drawRect(3, 2, 6, 4);
        g.drawRect(6, 7, 6, 3);
        g.drawRect(3, 11, 9, 2);
        return p;
    }();
    return icon;
}

// Each entry: the picture on the window colour, then the name in the interface font, in the
// selection colours when selected.
class CLayoutItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(80, kItemHeight); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const QFont font = CInterfaceFont::Normal();
        const int charWidth = QFontMetrics(font).averageCharWidth();
        const QPalette& pal = option.palette;
        // The picture's column is one pixel of margin, 16 of picture and one average character:
        // with a 7-pixel average the name starts 24 pixels in. This part keeps the base colour
        // even when the entry is selected.
        p->fillRect(QRect(r.left(), r.top(), charWidth + 17, r.height()), pal.base());
        p->drawPixmap(r.left() + 1, r.top() + 1, LayoutFileIcon());
        const bool selected = option.state & QStyle::State_Selected;
        const QRect textRect(r.left() + charWidth + 17, r.top(), r.width() - charWidth - 17, r.height());
        p->fillRect(textRect, selected ? pal.highlight() : pal.base());
        p->setFont(font);
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        p->drawText(textRect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            // Made one pixel smaller each way because the pen adds a pixel at the right and
            // bottom; otherwise the focus frame would spill out of the text area.
            p->drawRect(textRect.adjusted(0, 0, -1, -1));
        }
    }
};

QString Quoted(const std::string& text)
{
    return QStringLiteral("\"") + QString::fromStdString(text) + QStringLiteral("\"");
}

void Warn(int id, const std::string& what)
{
    WarningMessageText(LoadUiString(id) + Quoted(what));
}

bool Confirm(QWidget* parent, int id, const std::string& what)
{
    return MessageBoxText(parent, LoadUiString(id) + Quoted(what), QStringLiteral("Window Layouts"),
                          MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

} // namespace

void CWindowLayoutsDlg::SetNamePrompt(NamePrompt prompt)
{
    g_namePrompt = std::move(prompt);
}

CWindowLayoutsDlg::CWindowLayoutsDlg(CTunemillDoc* doc, const std::string& folder, const std::string& selectName,
                                     QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_doc(doc), m_folder(folder), m_selectName(selectName),
      m_closeOld(CWindowLayoutOptions::OnLoadCloseOld()), m_loadFromSqp(CWindowLayoutOptions::LoadFromSqpFiles())
{
    setWindowTitle(QStringLiteral("Window Layouts"));
    m_list = new QListWidget(this);
    m_list->setGeometry(10, 10, 220, 200);
    m_list->setItemDelegate(new CLayoutItemDelegate(m_list));
    m_list->setUniformItemSizes(true);
    ::SetDlgCtrlID(m_list, kListId);
    QObject::connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
    // A double click clicks Load.
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, this,
                     [this] { QTimer::singleShot(0, this, [this] { OnCommand(IDOK, 0, m_load); }); });
    m_load = AddButton(IDOK, QStringLiteral("&Load"), CRect(242, 10, 332, 33), true);
    AddButton(kAddId, QStringLiteral("&Add..."), CRect(242, 41, 332, 64));
    AddButton(kDeleteId, QStringLiteral("&Delete..."), CRect(242, 72, 332, 95));
    AddButton(kRenameId, QStringLiteral("&Rename..."), CRect(242, 103, 332, 126));
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(242, 156, 332, 179));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(242, 187, 332, 210));
    AddCheckBox(kCloseOldId, QStringLiteral("&Close Old Windows Before Loading New Ones"), CRect(10, 220, 332, 240));
    AddCheckBox(kLoadFromSqpId, QStringLiteral("&When Opening a File, Load its Layout"), CRect(10, 244, 332, 264));
    SetClientSize(342, 274);
    BindProperty(kCloseOldId, &m_closeOld);
    BindProperty(kLoadFromSqpId, &m_loadFromSqp);
}

bool CWindowLayoutsDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    FillList(m_selectName);
    // Connected only after the base class has initialised the dialog, so check states set during
    // that call do not come back through OnOption as if the user had toggled them.
    for (int id : {kCloseOldId, kLoadFromSqpId})
        if (auto* box = qobject_cast<QCheckBox*>(::GetDlgItem(this, id)))
            QObject::connect(box, &QCheckBox::toggled, this, [this, id] { OnOption(id); });
    return true;
}

void CWindowLayoutsDlg::FillList(const std::string& select)
{
    m_list->clear();
    const QString suffix = QString::fromLatin1(kLayoutExtension);
    QDir dir(QString::fromStdString(m_folder));
    // Hidden files and folders stay out; the system's own sort puts names in order.
    const QFileInfoList files =
        dir.entryInfoList(QStringList{QStringLiteral("*") + suffix}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) {
        const QString name = info.fileName().chopped(suffix.size());
        // A file named by the extension alone would leave an entry without a name, and an empty
        // name means "nothing selected" elsewhere in this dialog.
        if (name.isEmpty())
            continue;
        auto* item = new QListWidgetItem(name, m_list);
        item->setData(Qt::UserRole, int(kLayoutEntry));
    }
    // The first entry is the fallback when select is empty or no longer in the folder.
    int row = 0;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text().toStdString() == select)
            row = i;
    if (m_list->count() > 0)
        m_list->setCurrentRow(row);
    // Called directly because an empty folder sets no current row, and Load must be disabled then
    // too.
    OnSelChange();
    m_list->viewport()->update();
}

std::string CWindowLayoutsDlg::SelectedName() const
{
    QListWidgetItem* item = m_list->currentItem();
    // The current item may be unselected, so both are checked. An empty string tells the callers
    // that there is nothing to work on.
    return item && item->isSelected() ? item->text().toStdString() : std::string();
}

std::string CWindowLayoutsDlg::PathOf(const std::string& name) const
{
    // The reverse of the cut in FillList: the extension is put back as it was taken off, with no
    // dot added here.
    return m_folder + "/" + name + kLayoutExtension;
}

void CWindowLayoutsDlg::OnSelChange()
{
    if (m_load)
        m_load->setEnabled(!SelectedName().empty());
}

// The name passed in is the text offered for editing. On the dialog's path it is replaced only
// after OK, so a cancelled dialog leaves it as it was.
bool CWindowLayoutsDlg::AskName(int captionId, int labelId, std::string& name)
{
    if (g_namePrompt)
        return g_namePrompt(captionId, labelId, name);
    CPropText text(name, 259);
    CSinglePropDlg dlg(&text, captionId, labelId, 0, this);
    if (dlg.DoModal() != IDOK)
        return false;
    name = text.m_text;
    return true;
}

void CWindowLayoutsDlg::OnAdd()
{
    std::string name = SelectedName();
    if (!AskName(16994, 17040, name) || name.empty())
        return;
    if (!IsValidLayoutName(name)) {
        Warn(17043, name);
        return;
    }
    const std::string path = PathOf(name);
    // Asks the disk before overwriting; declining leaves the existing layout untouched.
    if (QFile::exists(QString::fromStdString(path)) && !Confirm(this, 16995, name))
        return;
    if (!SaveLayoutFile(m_doc, path))
        Warn(17044, path);
    // Also runs after a failed save. If the new name is then not in the folder, FillList falls
    // back to the first entry.
    FillList(name);
}

void CWindowLayoutsDlg::OnDelete()
{
    const std::string name = SelectedName();
    if (name.empty() || !Confirm(this, 17042, name))
        return;
    const int row = m_list->currentRow();
    QFile::remove(QString::fromStdString(PathOf(name)));
    // The neighbour is picked while the list still shows the deleted entry. With A, B and C,
    // deleting B selects C, and deleting C, which has nothing after it, selects B. Deleting a sole
    // entry leaves the name empty.
    std::string next;
    if (row + 1 < m_list->count())
        next = m_list->item(row + 1)->text().toStdString();
    else if (row > 0)
        next = m_list->item(row - 1)->text().toStdString();
    FillList(next);
}

void CWindowLayoutsDlg::OnRename()
{
    const std::string old = SelectedName();
    if (old.empty())
        return;
    std::string name = old;
    if (!AskName(17007, 17008, name) || name.empty())
        return;
    if (!IsValidLayoutName(name)) {
        Warn(17043, name);
        return;
    }
    // An unchanged name must stop here: the steps below would write the file onto itself and then
    // remove it as the old one, losing the layout.
    if (name == old)
        return;
    const std::string path = PathOf(name);
    if (!m_list->findItems(QString::fromStdString(name), Qt::MatchExactly).isEmpty() && !Confirm(this, 16995, name))
        return;
    // The new file is complete before it replaces one of its name, and the old one goes only
    // after that.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(PathOf(old), bytes) || !WriteWholeFileSafely(path, bytes.data(), bytes.size())) {
        Warn(17044, path);
        // The old file has not been removed at this point, so its entry is selected again.
        FillList(old);
        return;
    }
    QFile::remove(QString::fromStdString(PathOf(old)));
    FillList(name);
}

void CWindowLayoutsDlg::OnOption(int id)
{
    auto* box = qobject_cast<QCheckBox*>(::GetDlgItem(this, id));
    if (!box)
        return;
    if (id == kCloseOldId)
        CWindowLayoutOptions::SetOnLoadCloseOld(box->isChecked());
    else
        CWindowLayoutOptions::SetLoadFromSqpFiles(box->isChecked());
}

void CWindowLayoutsDlg::OnOK()
{
    QListWidgetItem* item = m_list->currentItem();
    // Without a selected entry the dialog stays open and nothing is stored.
    if (!item || !item->isSelected())
        return;
    m_chosenName = item->text().toStdString();
    m_chosenKind = item->data(Qt::UserRole).toInt();
    CGenDialog::OnOK();
}

bool CWindowLayoutsDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    switch (id) {
    case kAddId:
        OnAdd();
        return true;
    case kDeleteId:
        OnDelete();
        return true;
    case kRenameId:
        OnRename();
        return true;
    default:
        // All other ids, including the IDOK sent by a double click, take the base class's route.
        return CGenDialog::OnCommand(id, code, ctrl);
    }
}
