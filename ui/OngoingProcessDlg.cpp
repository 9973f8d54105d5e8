// The ongoing-process box.
#include "ui/OngoingProcessDlg.h"

#include "platform/ui/Controls.h"
#include "platform/ui/InterfaceFont.h"
#include "ui/AppLink.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
// Gone with its parent when that window is destroyed first.
QPointer<COngoingProcessDlg> g_processBox;
}  // namespace

COngoingProcessDlg::COngoingProcessDlg(const QString& caption, const QString& text, int flags, QWidget* parent)
    : CDialog(kTemplateId, parent), m_flags(flags), m_caption(caption), m_text(text)
{
    setModal(false);
    // The box is closed through its buttons only.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
    SetClientSize(260, 92);
    AddStatic(IDC_ONGOING_TEXT, QString(), CRect(10, 10, 250, 52), SS_CENTER);
    // Made as the default button; OnInitDialog moves the default to Cancel when Done is not
    // offered.
    AddButton(IDOK, QStringLiteral("Done"), CRect(50, 60, 125, 82), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(135, 60, 210, 82));
}

bool COngoingProcessDlg::OnInitDialog()
{
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    // Done exists in either case, since the constructor adds both buttons. Without the flag it is
    // hidden and disabled too, and gives up the default, so that Enter goes to Cancel.
    if (!(m_flags & kFlagDone)) {
        auto* done = static_cast<QPushButton*>(GetDlgItem(this, IDOK));
        done->setEnabled(false);
        done->hide();
        done->setDefault(false);
        auto* cancel = static_cast<QPushButton*>(GetDlgItem(this, IDCANCEL));
        cancel->setDefault(true);
        cancel->update();
    }
    if (auto* label = dynamic_cast<QLabel*>(GetDlgItem(this, IDC_ONGOING_TEXT))) {
        label->setFont(CInterfaceFont::Normal());
        label->setWordWrap(true);
        if (!m_text.isEmpty())
            label->setText(m_text);
    }
    return false;  // the focus stays where it is
}

void COngoingProcessDlg::OnOK()
{
    // Recorded before the base class handles the button, since Update and GetResult tell from this
    // value how the box ended.
    m_result = 1;
    CDialog::OnOK();
}

void COngoingProcessDlg::OnCancel()
{
    m_result = 2;
    CDialog::OnCancel();
}

int COngoingProcessDlg::Update(const QString& text, bool closing)
{
    // An empty text keeps the one shown, and an unchanged one is not set again.
    if (!text.isEmpty() && text != m_text) {
        m_text = text;
        if (auto* label = dynamic_cast<QLabel*>(GetDlgItem(this, IDC_ONGOING_TEXT)))
            label->setText(text);
    }
    if (closing)
        return 0;
    // The operation holds the thread, so a button press reaches OnOK or OnCancel only through this
    // call. Other queued events run here as well, so the caller must expect its windows to react
    // in the middle of the operation.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return m_result == 0 ? 1 : 0;
}

void ShowCentredOverOwner(QWidget* box)
{
    if (!box)
        return;
    QWidget* owner = box->parentWidget();
    QWidget* mainWnd = GetMainWindow();
    if (mainWnd)
        mainWnd->setEnabled(false);
    // Has to follow the disabling above: Qt disables child widgets along with their parent, and
    // the box may be a child of the main window. Being a window itself, it can be enabled while
    // its parent stays disabled.
    box->setEnabled(true);
    // The size must be final before centring: an owner at x 100, 800 wide, puts a box 260 wide at
    // 100 + 270 = 370.
    box->adjustSize();
    if (owner) {
        const QRect o = owner->frameGeometry();
        box->move(o.left() + (o.width() - box->width()) / 2, o.top() + (o.height() - box->height()) / 2);
    }
    box->show();
    box->raise();
}

int UpdateOngoingProcessDlg(QWidget* parent, const QString& caption, const QString& text, int flags)
{
    if (!parent)
        parent = GetMainWindow();
    if (!caption.isEmpty()) {
        // Caption and flags count only when the box is opened; later calls change just the text.
        if (!g_processBox) {
            g_processBox = new COngoingProcessDlg(caption, text, flags, parent);
            g_processBox->EnsureInitialized();
            ShowCentredOverOwner(g_processBox);
        }
        // While no button was pressed the call leaves here with the box open. A pressed button and
        // an empty caption share the teardown below, so after a result of 1 or 2 another call with
        // a caption would open a new box.
        if (g_processBox->Update(text, false) == 1)
            return 0;
    } else {
        if (!g_processBox)
            return 0;
        g_processBox->Update(text, true);
    }
    // Both windows are enabled before the box is hidden, so that one of them can take the
    // activation back.
    if (parent)
        parent->setEnabled(true);
    if (QWidget* mainWnd = GetMainWindow())
        mainWnd->setEnabled(true);
    COngoingProcessDlg* box = g_processBox.data();
    // Cleared first, so that GetOngoingProcessDlg no longer hands out a box about to be deleted;
    // the result is read while the box still exists.
    g_processBox = nullptr;
    const int result = box->GetResult();
    box->hide();
    delete box;
    return result;
}

COngoingProcessDlg* GetOngoingProcessDlg()
{
    return g_processBox;
}
