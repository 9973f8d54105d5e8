#include "app/GenFileDialog.h"

#include "QRVUtil/ResModule.h"
#include "platform/ui/Dialog.h"

#include <QGridLayout>
#include <QLineEdit>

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

QStringList CGenFileDialog::FilterList(const QString& filter)
{
    QStringList parts = filter.split('^');
    QStringList list;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        list << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return list;
}

CGenFileDialog::CGenFileDialog(bool open, const QString& defaultExt, const QString& fileName, const QString& filter, QWidget* parent)
    : QFileDialog(parent)
{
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

void CGenFileDialog::showEvent(QShowEvent* e)
{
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
