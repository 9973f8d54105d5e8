/*
 * Keeps one README window and reuses it: Show makes it when needed, loads the file and brings it
 * to the front. The window is deleted when closed, and the guarded pointer g_readmeWindow then
 * turns null by itself, so a later Show builds a new one.
 */
#include "app/ReadmeWindow.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QPointer<CReadmeWindow> g_readmeWindow;

} // namespace

CReadmeWindow::CReadmeWindow(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("ReadmeWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("README"));
    // Links to web pages open in the user's browser; the text itself is read only.
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(900, 700);
}

bool CReadmeWindow::Load(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // The text and title change only once the file is open; a failure leaves both as they were.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_browser->setMarkdown(QString::fromUtf8(file.readAll()));
    setWindowTitle(QStringLiteral("README - ") + QString::fromStdString(path));
    return true;
}

CReadmeWindow* CReadmeWindow::Show(QWidget* parent, const std::string& path)
{
    if (!g_readmeWindow)
        g_readmeWindow = new CReadmeWindow(parent);
    // A failed load closes the window even if it was already showing an earlier text, and the
    // caller gets null.
    if (!g_readmeWindow->Load(path)) {
        g_readmeWindow->close();
        return nullptr;
    }
    g_readmeWindow->show();
    g_readmeWindow->raise();
    g_readmeWindow->activateWindow();
    return g_readmeWindow;
}

CReadmeWindow* CReadmeWindow::Current()
{
    return g_readmeWindow;
}
