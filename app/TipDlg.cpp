/*
 * Shows tips from a text file one at a time and remembers across runs how far the reading got. The
 * constructor restores the position and reads a tip into m_strTip, which DoDataExchange later
 * copies to the label; Next Tip reads on in the same open file. The destructor stores the
 * position, while the check box is stored only by OnOK.
 */
#include "app/TipDlg.h"

#include "QRVUtil/ResModule.h"
#include "settings/RegKey.h"
#include "platform/sys/AppPaths.h"
#include "platform/ui/Controls.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColor.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

const char kTipSection[] = "Tip";
const CRect kFrame(10, 10, 390, 170);
const int kBulbSize = 48;

QString TipText(int id)
{
    char buffer[256];
    return GetResourceModule()->LoadString(id, buffer, sizeof buffer) ? QString::fromUtf8(buffer) : QString();
}

// Our own picture: a lamp in a white field.
void DrawBulb(QPainter& p, const QPoint& at)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(at);
    p.fillRect(QRect(0, 0, kBulbSize, kBulbSize), QColor(128, 128, 200));
    p.setPen(QPen(QColor(90, 70, 0), 1.5));
    p.setBrush(QColor(255, 230, 90));
    p.drawEllipse(QRectF(12, 6, 24, 24));
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(QRectF(18, 30, 12, 9));
    p.drawLine(QPointF(18, 33), QPointF(30, 33));
    p.drawLine(QPointF(18, 36), QPointF(30, 36));
    p.setPen(QPen(QColor(255, 255, 255), 2));
    // Qt counts arc angles in sixteenths of a degree: this starts at twelve o'clock and turns 90
    // degrees anticlockwise, a highlight at the upper left of the glass.
    p.drawArc(QRectF(16, 10, 12, 12), 90 * 16, 90 * 16);
    p.restore();
}

void CorruptWarning()
{
    WarningMessageText(TipText(17190));
}

} // namespace

std::string CTipDlg::TipFilePath()
{
    return FindDataFile("TipOfTheDay.txt");
}

CTipDlg::CTipDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Tip of the Day"));
    SetClientSize(400, 212);
    AddStatic(IDC_BULB, QString(), kFrame);
    // Starts to the right of the lamp and below the heading: left 10 + 48 + 12 = 70, top 10 + 48 +
    // 6 = 64.
    QLabel* tip = AddStatic(IDC_TIPSTRING, QString(), CRect(kFrame.left + kBulbSize + 12, kFrame.top + kBulbSize + 6,
                                                            kFrame.right - 10, kFrame.bottom - 8));
    tip->setWordWrap(true);
    tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tip->setAutoFillBackground(true);
    QPalette pal = tip->palette();
    pal.setColor(QPalette::Window, Qt::white);
    tip->setPalette(pal);
    AddCheckBox(IDC_STARTUP, QStringLiteral("&Show Tips on Startup"), CRect(10, 182, 200, 202));
    AddButton(IDC_NEXTTIP, QStringLiteral("&Next Tip"), CRect(220, 180, 300, 204));
    AddButton(IDOK, QStringLiteral("&Close"), CRect(310, 180, 390, 204), true);

    CRegKey key(kTipSection);
    m_bStartup = key.GetDword("StartUp", 1) != 0;
    long pos = long(key.GetDword("FilePos", 0));
    const std::string path = TipFilePath();
    if (!m_file.Open(path)) {
        // The message takes the tip's place. As the file stays closed, OnInitDialog disables Next
        // Tip and the destructor leaves "FilePos" alone.
        m_strTip = TipText(16442);
        return;
    }
    // A replaced file starts again from its first tip.
    const std::string stamp = CTipFile::CreationStamp(path);
    // A stored position means nothing in another file, so a different stamp resets it; this also
    // covers the first run, when no stamp is stored.
    if (stamp != key.GetStringEx("TimeStamp", "")) {
        CRegKey(kTipSection, CRegKeyBase::modeCreate).SetString("TimeStamp", stamp.c_str());
        pos = 0;
    }
    // Seek itself turns a position past the end into the start and reports success, so the warning
    // is left for a negative position or a seek that really failed.
    if (!m_file.Seek(pos))
        CorruptWarning();
    else
        ReadNextTip();
}

CTipDlg::~CTipDlg()
{
    if (m_file.IsOpen()) {
        const long pos = m_file.Tell();
        // Tell gives -1 on failure; the position stored earlier is then kept.
        if (pos >= 0)
            CRegKey(kTipSection, CRegKeyBase::modeCreate).SetDword("FilePos", uint32_t(pos));
        m_file.Close();
    }
}

void CTipDlg::ReadNextTip()
{
    std::string text;
    switch (m_file.ReadNextTip(text)) {
    case CTipFile::kTip:
        m_strTip = QString::fromUtf8(text);
        break;
    case CTipFile::kNoTip:
        // A file without a single tip: say so rather than show nothing.
        m_strTip = QStringLiteral("The TipOfTheDay.txt file holds no tips.");
        break;
    case CTipFile::kSeekFailed:
        // Text gathered before the failure is still shown, along with the warning.
        m_strTip = QString::fromUtf8(text);
        CorruptWarning();
        break;
    }
}

bool CTipDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    if (!m_file.IsOpen())
        GetDlgItem(this, IDC_NEXTTIP)->setEnabled(false);
    GetDlgItem(this, IDOK)->setFocus();
    return false;
}

void CTipDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    auto* tip = static_cast<QLabel*>(GetDlgItem(this, IDC_TIPSTRING));
    QWidget* check = GetDlgItem(this, IDC_STARTUP);
    // The label is output only, so saving reads back just the check box.
    if (pDX->m_bSaveAndValidate) {
        m_bStartup = GetButtonCheck(check) == BST_CHECKED;
    } else {
        SetButtonCheck(check, m_bStartup ? BST_CHECKED : BST_UNCHECKED);
        tip->setText(m_strTip);
    }
}

bool CTipDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == IDC_NEXTTIP && code == BN_CLICKED) {
        ReadNextTip();
        // Sets the label directly: a full exchange towards the controls would also reset the check
        // box to m_bStartup and lose a click not yet saved.
        static_cast<QLabel*>(GetDlgItem(this, IDC_TIPSTRING))->setText(m_strTip);
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CTipDlg::OnOK()
{
    // Must come before the write: m_bStartup takes the check box's state only in a saving
    // DoDataExchange, which the base class is relied on to run.
    CGenDialog::OnOK();
    CRegKey(kTipSection, CRegKeyBase::modeCreate).SetDword("StartUp", m_bStartup ? 1 : 0);
}

bool CTipDlg::OnEraseBkgnd(CDC& dc)
{
    CGenDialog::OnEraseBkgnd(dc);
    QPainter& p = dc.Painter();
    // Painted after the base class has erased the background, which would otherwise cover the
    // white field, lamp and heading.
    p.fillRect(QRect(kFrame.left, kFrame.top, kFrame.Width(), kFrame.Height()), Qt::white);
    DrawBulb(p, QPoint(kFrame.left, kFrame.top));
    QFont heading = CInterfaceFont::Bold();
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    p.setFont(heading);
    p.setPen(ToQColor(GetSysColor(COLOR_BTNTEXT)));
    p.drawText(QRect(kFrame.left + kBulbSize + 12, kFrame.top, kFrame.Width() - kBulbSize - 12, kBulbSize),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, TipText(16441));
    return true;
}
