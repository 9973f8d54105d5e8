/*
 * Wraps Qt's own file dialog so that derived dialogs can add controls to its grid. A derived
 * constructor fills ExtraArea or the side panel; the first showEvent then attaches m_map to the
 * extra controls and loads them, accept reads them back before Qt takes the file, and reject
 * restores. ExecForPath runs the dialog and, after StartInUserFolder, stores the chosen file's
 * folder. The text loaders and FilterList turn resource strings into Qt's filters.
 */
#include "app/GenFileDialog.h"

#include "app/AppUserFolders.h"
#include "settings/UserPath.h"
#include "QRVUtil/ResModule.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Wnd.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

QString LoadResText(int id)
{
    char buffer[1024];
    return GetResourceModule()->LoadString(id, buffer, sizeof buffer) ? QString::fromUtf8(buffer) : QString();
}

QString LoadFilterText(int id)
{
    // The filter must fit the 256 characters each dialog keeps for it.
    return LoadResText(id).left(255);
}

namespace {

// A name that already ends with its patterns in brackets, "Video For Windows (*.avi)", loses them:
// the filter's own patterns follow, and a name with both would show them twice. Brackets holding
// anything but wildcard patterns ("MIDI (Type 0)") are part of the name.
QString NameWithoutPatterns(const QString& name)
{
    const QString trimmed = name.trimmed();
    const qsizetype open = trimmed.lastIndexOf('(');
    if (open <= 0 || !trimmed.endsWith(')'))
        return name;
    const QStringList items = trimmed.mid(open + 1, trimmed.size() - open - 2).split(QRegularExpression(QStringLiteral("[;, ]+")), Qt::SkipEmptyParts);
    if (items.isEmpty())
        return name;
    // "*.avi" passes and the bracket goes; "Type 0" splits into "Type" and "0", neither with a
    // wildcard, so that name stays whole.
    for (const QString& item : items)
        if (!item.contains('*') && !item.contains('?'))
            return name;
    return trimmed.left(open).trimmed();
}

} // namespace

QStringList CGenFileDialog::FilterList(const QString& filter)
{
    QStringList parts = filter.split('^');
    QStringList list;
    // "Wave^*.wav;*.aif^" splits into three parts and gives the one entry "Wave (*.wav *.aif)"; a
    // last part without a partner is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        list << NameWithoutPatterns(parts[i]) + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return list;
}

CGenFileDialog::CGenFileDialog(bool open, const QString& defaultExt, const QString& fileName, const QString& filter, QWidget* parent)
    : QFileDialog(parent)
{
    // ExtraArea, NameEdit and FinishSidePanel reach into Qt's own widgets and grid, which a native
    // dialog would not offer.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly, false);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defaultExt.isEmpty())
        setDefaultSuffix(defaultExt);
    setNameFilters(FilterList(filter));
    if (!fileName.isEmpty())
        selectFile(fileName);
}

CGenFileDialog::~CGenFileDialog()
{
    // Qt deletes the child controls after this body, so the map lets go while they still exist.
    m_map.Detach();
}

QWidget* CGenFileDialog::ExtraArea()
{
    if (m_extra)
        return m_extra;
    m_extra = new QWidget(this);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_extra, grid->rowCount(), 0, 1, grid->columnCount());
    return m_extra;
}

QLineEdit* CGenFileDialog::NameEdit() const
{
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QString CGenFileDialog::GetPathName() const
{
    const QStringList files = selectedFiles();
    return result() == QDialog::Accepted && !files.isEmpty() ? files.first() : QString();
}

int CGenFileDialog::FilterIndex() const
{
    return int(nameFilters().indexOf(selectedNameFilter()));
}

void CGenFileDialog::SelectFilterIndex(int index)
{
    const QStringList filters = nameFilters();
    if (index >= 0 && index < filters.size())
        selectNameFilter(filters[index]);
}

QString CGenFileDialog::CurrentPath() const
{
    // A typed name wins over the selection and is taken relative to the folder shown; an absolute
    // one stays as it is.
    const QLineEdit* name = NameEdit();
    if (name && !name->text().isEmpty())
        return directory().absoluteFilePath(name->text());
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void CGenFileDialog::StartInUserFolder(const char* valueName)
{
    // Only the pointer is kept, so the text must live until ExecForPath has run; a literal does.
    m_folderName = valueName;
    if (CUserPath* folder = GetAppUserFolder(valueName))
        setDirectory(QString::fromStdString(folder->GetPath()));
}

QString CGenFileDialog::ExecForPath()
{
    if (exec() != QDialog::Accepted)
        return QString();
    const QString path = GetPathName();
    if (!path.isEmpty() && m_folderName)
        if (CUserPath* folder = GetAppUserFolder(m_folderName))
            folder->SetPath(QFileInfo(path).absolutePath().toStdString());
    return path;
}

QVBoxLayout* CGenFileDialog::AddSidePanel(int templateId)
{
    m_side = new QWidget(this);
    SetDlgCtrlID(m_side, templateId);
    auto* column = new QVBoxLayout(m_side);
    column->setContentsMargins(6, 0, 0, 0);
    return column;
}

void CGenFileDialog::FinishSidePanel(std::initializer_list<std::pair<const char*, QLabel*>> rows)
{
    // Needs AddSidePanel first, which makes m_side and the column the cast relies on.
    auto* column = static_cast<QVBoxLayout*>(m_side->layout());
    column->addSpacing(8);
    for (const auto& [text, value] : rows) {
        column->addWidget(new QLabel(QString::fromLatin1(text), m_side));
        value->setContentsMargins(12, 0, 0, 4);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(value);
    }
    column->addStretch(1);
    // Sized by a long sample value, so shorter texts set later do not change the width.
    m_side->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("88888888 Samples (8888.88 Seconds)")) + 24);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_side, 0, grid->columnCount(), grid->rowCount(), 1);
    resize(sizeHint().expandedTo(size()));
}

void CGenFileDialog::showEvent(QShowEvent* e)
{
    // Waits for the first show, as derived constructors add their controls after the base one has
    // run; later shows do not load the values again.
    if (!m_attached && m_extra) {
        m_map.Attach(m_extra);
        CDataExchange dx(m_extra, false);
        m_map.Exchange(m_extra, &dx);
        m_attached = true;
    }
    QFileDialog::showEvent(e);
}

void CGenFileDialog::accept()
{
    if (m_attached) {
        CDataExchange dx(m_extra, true);
        m_map.Exchange(m_extra, &dx);
        // A failed exchange keeps the dialog open. Qt's accept may refuse too, for a missing file
        // say, after the values were read; Cancel then still reaches Restore.
        if (dx.m_bFailed)
            return;
    }
    QFileDialog::accept();
}

void CGenFileDialog::reject()
{
    QFileDialog::reject();
    if (m_attached)
        m_map.Restore();
}
