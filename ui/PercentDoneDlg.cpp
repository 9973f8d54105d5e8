// The percent box.
#include "ui/PercentDoneDlg.h"

#include "platform/ui/Controls.h"
#include "ui/AppLink.h"
#include "ui/UiStrings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace {
// Shows how far an operation has come and lets the user cancel it. UpdatePercentDoneDlg creates
// the box at the first call with a total and passes progress to SetProgress, which redraws the bar
// and runs queued events; a Cancel press arrives there and is answered to the operation. A call
// with a total of 0 ends the modal states and deletes the box. The bar is a child window that
// paints through the box's DrawBar.
QPointer<CPercentDoneDlg> g_box;

// The bar's area: painted by the box.
class CPercentBar : public CWnd {
public:
    explicit CPercentBar(CPercentDoneDlg* box) : CWnd(box), m_box(box) {}

protected:
    void OnPaint(CDC& dc) override { m_box->DrawBar(dc, GetClientRect()); }

private:
    // Not owned; the box is the bar's parent and deletes it.
    CPercentDoneDlg* m_box;
};
}  // namespace

CPercentDoneDlg::CPercentDoneDlg(const QString& caption, bool cancelAllowed, QWidget* parent)
    : CDialog(kTemplateId, parent), m_caption(caption), m_bCancelAllowed(cancelAllowed)
{
    setModal(false);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
    SetClientSize(240, 80);
    m_pBar = new CPercentBar(this);
    static_cast<CWnd*>(m_pBar)->Create(this, CRect(10, 10, 230, 34), IDC_PERCENT_BAR);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(83, 46, 157, 70));
}

CPercentDoneDlg::~CPercentDoneDlg() = default;

int CPercentDoneDlg::CancelRowHeight() const
{
    const QWidget* cancel = GetDlgItem(this, IDCANCEL);
    return cancel ? cancel->height() + 1 : 0;
}

bool CPercentDoneDlg::OnInitDialog()
{
    setWindowTitle(m_caption);
    const QPalette pal = QApplication::palette();
    m_barColor = FromQColor(pal.color(QPalette::Active, QPalette::Highlight));
    m_textColor = FromQColor(pal.color(QPalette::Active, QPalette::HighlightedText));
    QWidget* cancel = GetDlgItem(this, IDCANCEL);
    if (!m_bCancelAllowed) {
        // Without Cancel the box loses the button's row. This has to happen before the centring
        // below, which uses the new height.
        const int shorter = CancelRowHeight();
        cancel->hide();
        setFixedSize(width(), height() - shorter);
    }
    cancel->setEnabled(m_bCancelAllowed);
    if (QWidget* owner = parentWidget()) {
        const QRect o = owner->frameGeometry();
        move(o.left() + (o.width() - width()) / 2, o.top() + (o.height() - height()) / 2);
    }
    // Shown and painted at once, because the operation may keep the thread busy before any queued
    // paint event is handled.
    show();
    repaint();
    m_bCancelled = false;
    setFocus(Qt::OtherFocusReason);
    return m_bCancelAllowed;
}

void CPercentDoneDlg::OnCancel()
{
    // The flag has to be set before the base class closes the box, since OnDestroy reads it to
    // tell a cancel from any other closing.
    if (m_bCancelAllowed)
        m_bCancelled = true;
    else
        return;  // without Cancel, Esc and the window system do not close the box
    CDialog::OnCancel();
}

void CPercentDoneDlg::OnDestroy()
{
    // Cancel only hides the box until its operation hears of it; anything else closes it for good.
    if (!m_bCancelled)
        m_bGone = true;
}

int CPercentDoneDlg::SetProgress(int64_t done, int64_t total)
{
    // A total of 0 means the operation is over; leaving here also keeps it out of the division
    // below.
    if (total == 0) {
        m_bGone = true;
        hide();
        return 0;
    }
    if (AppIsPlaying())
        AppIdleTransport();
    // A box that is gone answers 0, the same as one still running, so closing it other than by
    // Cancel does not stop the operation.
    if (m_bGone)
        return 0;
    // A wide product and a truncating division, so that large byte counts cannot overflow.
    const auto pct = static_cast<int64_t>(std::clamp<__int128>(static_cast<__int128>(done) * 100 / total, 0, 100));
    // Repaints only when the whole percent changes, so frequent calls stay cheap. As the division
    // truncates, 299 of 300 is still 99; 100 appears only when done reaches the total.
    if (pct != m_percentDrawn) {
        m_percent = m_percentDrawn = static_cast<int>(pct);
        m_pBar->repaint();
    }
    // A Cancel press is handled in here. Both flags can change during the call, which is why
    // m_bGone is tested again after it.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (m_bGone)
        return 0;
    return m_bCancelled ? 1 : 0;
}

void CPercentDoneDlg::DrawBar(CDC& dc, const CRect& area) const
{
    const int w = area.Width(), h = area.Height();
    // The string resource is used as a format: it must hold one int conversion, and a literal
    // percent sign must be doubled.
    const QString text = QString::asprintf(LoadUiString(IDS_PERCENT_DONE).toUtf8().constData(), m_percent);
    const int y = (h - QFontMetrics(dc.GetFont()).height()) / 2;
    // At 33 percent, a bar 220 wide splits at 72. The product is taken in 64 bits.
    const int split = static_cast<int>(static_cast<int64_t>(w) * m_percent / 100);
    QPainter& p = dc.Painter();
    const CRect parts[2] = {CRect(0, 0, split, h), CRect(split, 0, w, h)};
    const COLORREF bk[2] = {m_barColor, m_textColor}, fg[2] = {m_textColor, m_barColor};
    // The same text is drawn twice at the same place in swapped colours, each time clipped to one
    // part, so a letter lying across the split changes colour within itself.
    for (int i = 0; i < 2; ++i) {
        // At 0 and at 100 percent one part has no width.
        if (parts[i].IsRectEmpty())
            continue;
        p.save();
        p.setClipRect(parts[i].ToQRect());
        dc.FillSolidRect(parts[i], bk[i]);
        dc.SetTextColor(fg[i]);
        dc.SetBkMode(TRANSPARENT);
        // Centred in the whole bar, not in the part, or the two halves of the text would not meet.
        dc.DrawText(text, CRect(0, y, w, h), DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        p.restore();
    }
}

int UpdatePercentDoneDlg(QWidget* parent, int64_t done, int64_t total, const QString& caption, bool cancelAllowed)
{
    if (!parent)
        parent = GetMainWindow();
    if (total != 0) {
        if (!g_box) {
            // Entered once per box and left only by the closing call, so each run must finish with
            // a total of 0, after a cancel too. Caption and cancelAllowed count only here.
            BeginMainModalState();
            g_box = new CPercentDoneDlg(caption, cancelAllowed, parent);
            g_box->EnsureInitialized();
        }
        // Turns the answer round: SetProgress gives 1 for cancelled, this function 0 for cancelled
        // and 1 to go on.
        return g_box->SetProgress(done, total) == 0 ? 1 : 0;
    }
    if (g_box) {
        EndAllMainModalStates();
        if (parent)
            parent->setFocus(Qt::OtherFocusReason);
        CPercentDoneDlg* box = g_box.data();
        // Cleared before the deletion, so that GetPercentDoneDlg no longer hands out the dying
        // box.
        g_box = nullptr;
        box->SetProgress(0, 0);
        delete box;
    }
    return 1;
}

CPercentDoneDlg* GetPercentDoneDlg()
{
    return g_box;
}
