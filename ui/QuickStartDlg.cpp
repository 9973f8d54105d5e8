// The quick-start dialog.
#include "ui/QuickStartDlg.h"

#include "settings/RecentFileList.h"
#include "settings/RegKey.h"
#include "platform/ui/Controls.h"
#include "resources/CommandIds.h"
#include "ui/AppLink.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <cstring>

#include "resources/pictures/QuickStartHelp.xpm"
#include "resources/pictures/QuickStartNew.xpm"
#include "resources/pictures/QuickStartOpen.xpm"
#include "resources/pictures/QuickStartRecent.xpm"

namespace {
// A picture by its resource name, with black, grey, light grey and white in the 3-D colours.
QImage LoadPicture(const QString& name)
{
    const char* const* xpm = nullptr;
    if (name == QLatin1String("QS_OPEN"))
        xpm = QuickStartOpen_xpm;
    else if (name == QLatin1String("QS_RECENT"))
        xpm = QuickStartRecent_xpm;
    else if (name == QLatin1String("QS_NEW"))
        xpm = QuickStartNew_xpm;
    else if (name == QLatin1String("QS_HELP"))
        xpm = QuickStartHelp_xpm;
    // An unknown name gives a null image, which OnInitDialog takes as a sign to leave the button's
    // text alone.
    if (!xpm)
        return QImage();
    // This format stores one 32-bit QRgb per pixel, which the cast of the scan line below relies
    // on.
    QImage img = QImage(xpm).convertToFormat(QImage::Format_RGB32);
    // Exact matches only; other colours in the picture stay as drawn. The top byte is masked off
    // in the comparison.
    const std::pair<QRgb, int> map[] = {{qRgb(0, 0, 0), COLOR_BTNTEXT}, {qRgb(128, 128, 128), COLOR_BTNSHADOW},
                                        {qRgb(192, 192, 192), COLOR_BTNFACE}, {qRgb(255, 255, 255), COLOR_BTNHIGHLIGHT}};
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            for (const auto& [from, sys] : map)
                if ((line[x] & 0xFFFFFF) == (from & 0xFFFFFF)) {
                    line[x] = ToQColor(GetSysColor(sys)).rgb();
                    // Stops after one replacement. If the button text colour were (128, 128, 128),
                    // a black pixel just changed to it would otherwise match the grey entry next
                    // and turn into the shadow colour.
                    break;
                }
    }
    return img;
}
}  // namespace

CQuickStartDlg::CQuickStartDlg(QWidget* parent) : CGenDialog(kTemplateId, parent), m_bShowAtStart(ShowAtStart())
{
    setWindowTitle(QStringLiteral("Hearthdesk Quick Start"));
    SetClientSize(330, 270);
    // The picture name is first set as the button's text, and OnInitDialog reads it back to find
    // the image. The gap between 56 and 132 leaves room for the recent list at 100 to 122.
    const struct {
        int id;
        const char* picture;
        const char* label;
        int y;
    } rows[] = {{IDC_QS_OPEN, "QS_OPEN", "Open a Project", 10},
                {IDC_QS_RECENT, "QS_RECENT", "Open a Recent Project", 56},
                {IDC_QS_NEW, "QS_NEW", "Create a New Project", 132},
                {IDC_QS_HELP, "QS_HELP", "Getting Started", 178}};
    // Each button is 40 units square with its label beside it: y = 56 gives a button from 56 to 96
    // and a label from 68 to 86.
    for (const auto& r : rows) {
        AddButton(r.id, QString::fromLatin1(r.picture), CRect(10, r.y, 50, r.y + 40));
        AddStatic(0, QString::fromLatin1(r.label), CRect(60, r.y + 12, 320, r.y + 30));
    }
    m_pRecent = AddCombo(IDC_QS_RECENT_LIST, CRect(60, 100, 320, 122), false);
    AddCheckBox(IDC_QS_SHOW_AT_START, QStringLiteral("&Show this at Startup"), CRect(10, 236, 200, 258));
    AddButton(IDOK, QStringLiteral("Close"), CRect(240, 234, 320, 258), true);
}

// A missing key and a missing value both count as on; only a stored 0 turns the dialog off.
bool CQuickStartDlg::ShowAtStart()
{
    CRegKey key("");
    return !key.IsOpen() || key.GetDword("ShowQuickStart", 1) != 0;
}

bool CQuickStartDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    for (int id : {IDC_QS_OPEN, IDC_QS_RECENT, IDC_QS_NEW, IDC_QS_HELP}) {
        auto* b = static_cast<QPushButton*>(GetDlgItem(this, id));
        // The text must be read before it is cleared below, as it is the picture's key.
        const QImage img = LoadPicture(b->text());
        if (!img.isNull()) {
            b->setIcon(QIcon(QPixmap::fromImage(img)));
            b->setIconSize(img.size());
            b->setToolTip(QString());
            b->setText(QString());
        }
    }
    // The paths are kept as they are now: a request posted later must not see the list change.
    const CRecentFileList* list = GetRecentFileList();
    for (int n = 0; list && n < list->GetSize(); ++n)
        m_recent << QString::fromStdString((*list)[n]);
    // With no list at all m_recent is empty too, so the other branch can use list without testing
    // it again.
    if (m_recent.isEmpty() || m_recent.front().isEmpty()) {
        GetDlgItem(this, IDC_QS_RECENT)->setEnabled(false);
        m_pRecent->setEnabled(false);
        m_pRecent->setCurrentIndex(-1);
    } else {
        const std::string current = QDir::currentPath().toStdString();
        for (int n = 0; n < m_recent.size(); ++n) {
            const std::string name = list->GetDisplayName(n, current);
            // Stops instead of skipping, so that row n of the combo stays the same file as
            // m_recent[n]; OnCommand uses the row as an index into the paths.
            if (name.empty())
                break;
            m_pRecent->addItem(QString::fromStdString(name));
        }
        m_pRecent->setCurrentIndex(m_pRecent->count() > 0 ? 0 : -1);
    }
    return true;
}

void CQuickStartDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    QWidget* check = GetDlgItem(this, IDC_QS_SHOW_AT_START);
    // m_bSaveAndValidate gives the direction: set, the check box is read into the member; clear,
    // the member is shown in the box.
    if (pDX->m_bSaveAndValidate)
        m_bShowAtStart = GetButtonCheck(check) == BST_CHECKED;
    else
        SetButtonCheck(check, m_bShowAtStart ? BST_CHECKED : BST_UNCHECKED);
}

// Queues OK first and the request second. The request hangs on qApp rather than on this dialog, so
// it still runs if the dialog has been deleted by then.
void CQuickStartDlg::PostOkThen(std::function<void()> request)
{
    PostCommand(this, IDOK, BN_CLICKED, nullptr);
    QMetaObject::invokeMethod(qApp, std::move(request), Qt::QueuedConnection);
}

bool CQuickStartDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    // Other notifications, such as those of the combo, go to the base class; the cases below
    // answer clicks.
    if (code != BN_CLICKED)
        return CGenDialog::OnCommand(id, code, ctrl);
    switch (id) {
    case IDC_QS_SHOW_AT_START: {
        // Brings m_bShowAtStart up to date from the check box. The setting is then stored at once,
        // so it holds however the dialog is closed afterwards.
        UpdateData(true);
        CRegKey key("", CRegKeyBase::modeCreate);
        if (key.IsOpen())
            key.SetDword("ShowQuickStart", m_bShowAtStart ? 1 : 0);
        return true;
    }
    case IDC_QS_OPEN:
        PostOkThen([] {
            // Tested when the request runs, not when it is posted, so a link that is empty by then
            // is skipped.
            if (AppLink().postCommand)
                AppLink().postCommand(ID_FILE_OPEN, 1);
        });
        return true;
    case IDC_QS_NEW:
        PostOkThen([] {
            if (AppLink().postCommand)
                AppLink().postCommand(ID_FILE_NEW_FROM_TEMPLATE, 1);
        });
        return true;
    case IDC_QS_RECENT: {
        UpdateData(true);
        const int sel = m_pRecent->currentIndex();
        // Without a usable selection (-1 when the list is empty) the click is used up and the
        // dialog stays open, since no OK has been posted.
        if (sel < 0 || sel >= m_recent.size() || m_recent[sel].isEmpty())
            return true;
        // The path travels by value: the list it came from may be gone when the request arrives.
        const QString path = m_recent[sel];
        PostOkThen([path] {
            if (AppLink().postOpenFile)
                AppLink().postOpenFile(path);
        });
        return true;
    }
    case IDC_QS_HELP:
        PostOkThen([] {
            if (AppLink().postHelp)
                AppLink().postHelp(kQuickStartHelpContext);
        });
        return true;
    default:
        return CGenDialog::OnCommand(id, code, ctrl);
    }
}
