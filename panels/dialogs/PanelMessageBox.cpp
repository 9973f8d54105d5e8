/*
 * Builds and runs a modal message box whose buttons, icon and default button are decoded from one
 * word of type bits and one of extra flags. The PanelMsgBox variants settle the type word and go
 * through FrontEnd to PanelMessageBox, which hands a plain stop box to the platform and otherwise
 * runs CPanelMessageBoxDlg. The dialog's constructor measures the text, places the controls around
 * it and keeps the default button's id for OnInitDialog to focus. A click comes in through
 * OnCommand, and the id given to EndDialog there is the answer.
 */
#include "panels/dialogs/PanelMessageBox.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/model/PanelMetrics.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace {
// Names without a number count on from the one before, so kStrNo is 29080; reordering them would
// change which string a button shows.
enum : int {
    kStrOk = 29073, kStrCancel, kStrIgnore, kStrRetry, kStrAbort, kStrHelp, kStrYes, kStrNo,
    kStrError = 29081, kStrYesToAll = 29084, kStrNoToAll = 29085,
};
constexpr int kIconId = 2704;
constexpr int kWrapWidth = 432;
// The pitch is the button's width plus a gap of 8, so three buttons take 3 * 108 - 8 = 316 pixels.
constexpr int kButtonWidth = 100, kButtonHeight = 28, kButtonPitch = 108;
const char* const kCaption = "Panelcraft";

struct SButton {
    int id;
    int textId;
};

// An unknown set falls back to OK alone, so the list is never empty and the constructor can index
// it. The order here is both the order on screen and the one the default button is counted in.
std::vector<SButton> ButtonSet(unsigned type, unsigned extra)
{
    std::vector<SButton> set;
    switch (type & 0xF) {
    case kPmbOkCancel: set = {{IDOK, kStrOk}, {IDCANCEL, kStrCancel}}; break;
    case kPmbAbortRetryIgnore: set = {{IDABORT, kStrAbort}, {IDRETRY, kStrRetry}, {IDIGNORE, kStrIgnore}}; break;
    case kPmbYesNoCancel: set = {{IDYES, kStrYes}, {IDNO, kStrNo}, {IDCANCEL, kStrCancel}}; break;
    case kPmbYesNo: set = {{IDYES, kStrYes}, {IDNO, kStrNo}}; break;
    case kPmbRetryCancel: set = {{IDRETRY, kStrRetry}, {IDCANCEL, kStrCancel}}; break;
    case kPmbYesAllNoAll:
        set = {{IDYES, kStrYes}, {kPmbIdYesToAll, kStrYesToAll}, {IDNO, kStrNo}, {kPmbIdNoToAll, kStrNoToAll}};
        break;
    default: set = {{IDOK, kStrOk}}; break;
    }
    // Help goes last so that it does not shift the positions of the set's own buttons.
    if (extra & kPmbExtraHelp)
        set.push_back({kPmbIdHelp, kStrHelp});
    return set;
}

QStyle::StandardPixmap IconFor(unsigned type)
{
    // The icon bits are compared as one number: 0x30 is the exclamation icon, not the hand and the
    // question together.
    switch (type & 0xF0) {
    case kPmbIconHand: return QStyle::SP_MessageBoxCritical;
    case kPmbIconQuestion: return QStyle::SP_MessageBoxQuestion;
    case kPmbIconExclamation: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

QString Text(int id, const QString& text)
{
    return id ? PanelResString(id) : text;
}

// The front ends' rules: the information icon when none is asked, Help always offered.
int FrontEnd(QWidget* owner, const QString& text, unsigned type)
{
    if (!(type & 0xF0))
        type |= kPmbIconAsterisk;
    return PanelMessageBox(owner, text, kCaption, type, kPmbExtraHelp);
}
} // namespace

QString PanelResString(int id)
{
    return QString::fromUtf8(GetResString(GetResourceModule(), id));
}

CPanelMessageBoxDlg::CPanelMessageBoxDlg(QWidget* owner, const QString& text, const QString& caption, unsigned type,
                                         unsigned extra)
    : CDialog(0, owner)
{
    setWindowTitle(caption);
    // Text size: wrapped at 432 pixels, plus three average characters and a line.
    const QFontMetrics fm(font());
    // The rectangle is practically without limit in height, so only the width makes the text wrap.
    const QRect bounds = fm.boundingRect(QRect(0, 0, kWrapWidth, 1 << 20), Qt::TextWordWrap, text);
    IPanelMetrics& metrics = IPanelMetrics::Get();
    const int w = bounds.width() + 3 * metrics.GetAvgCharWidth();
    const int h = bounds.height() + metrics.GetLineHeight();
    // H is the height of the area above the buttons and also their top edge. A text block 20 high
    // gets the minimum of 70, one 60 high gets 96.
    const int H = std::max(h + 36, 70);
    int W = w + 36;
    int left = 18;
    if (type & 0xF0) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        // With an icon of 32 pixels the text starts at 68 and the box grows by 50.
        left = 18 + size + 18;
        W += size + 18;
        auto* icon = AddStatic(kIconId, QString(), CRect(18, (H - size) / 2, 18 + size, (H - size) / 2 + size));
        icon->setPixmap(style()->standardIcon(IconFor(type), nullptr, this).pixmap(size, size));
    }
    auto* label = AddStatic(-1, text, CRect(left, (H - h) / 2, left + w, (H - h) / 2 + h));
    label->setWordWrap(true);
    // Plain text keeps Qt from reading markup characters in the message as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    const std::vector<SButton> buttons = ButtonSet(type, extra);
    const int n = int(buttons.size());
    const int row = n * kButtonPitch - 8;
    // The row has to fit beside the icon column too: four buttons need 424 pixels, so with left at
    // 68 the box becomes 508 wide.
    if (W - left < row)
        W = left + row + 16;
    int def = 0;
    // The highest button wins when several bits are set. The fourth button's 0x100 lives in the
    // extra word and is not the second button's 0x100 in the type word.
    if (extra & kPmbExtraDefButton4)
        def = 3;
    else if (type & kPmbDefButton3)
        def = 2;
    else if (type & kPmbDefButton2)
        def = 1;
    // Asking for the fourth button of OK, Cancel and Help gives the first one.
    if (def >= n)
        def = 0;
    int x = (W - row) / 2;
    for (int i = 0; i < n; ++i, x += kButtonPitch) {
        AddButton(buttons[size_t(i)].id, Text(buttons[size_t(i)].textId, QString()),
                  CRect(x, H, x + kButtonWidth, H + kButtonHeight), i == def);
    }
    m_defaultId = buttons[size_t(def)].id;
    SetClientSize(W, H + 38);
}

bool CPanelMessageBoxDlg::OnInitDialog()
{
    if (QWidget* b = GetDlgItem(this, m_defaultId))
        b->setFocus(Qt::OtherFocusReason);
    return false;
}

// Help is no exception: it closes the box as well, so callers can receive kPmbIdHelp and must
// expect an answer outside their own set.
bool CPanelMessageBoxDlg::OnCommand(int id, int code, QWidget*)
{
    // Every button ends the box with its id; Escape and the close box arrive as Cancel.
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
        EndDialog(id);
        return true;
    }
    return false;
}

int PanelMessageBox(QWidget* owner, const QString& text, const char* caption, unsigned type, unsigned extra)
{
    const QString title = caption ? QString::fromUtf8(caption) : PanelResString(kStrError);
    // A system-modal stop box goes to the plain message box.
    if ((type & ~0xFu) == (kPmbSystemModal | kPmbIconHand) && (type & 0xF) != kPmbYesAllNoAll && !extra)
        return MessageBoxText(owner, text, title, (type & 0xF) | MB_ICONERROR);
    CPanelMessageBoxDlg box(owner, text, title, type, extra);
    // This has to precede DoModal, because Qt ignores a change of modality on a visible window.
    if (type & kPmbSystemModal)
        box.setWindowModality(Qt::ApplicationModal);
    return box.DoModal();
}

// The caller's own button set stays in force here, unlike in the variants below.
int PanelMsgBox(QWidget* owner, const QString& text, unsigned type, int)
{
    return FrontEnd(owner, text, type);
}

int PanelMsgBox(QWidget* owner, int textId, unsigned type, int)
{
    return FrontEnd(owner, PanelResString(textId), type);
}

int PanelMsgBoxOkCancel(QWidget* owner, const QString& text, unsigned type, int)
{
    // Clearing the low four bits drops a button set the caller passed and keeps the rest: 0x34
    // becomes 0x31.
    return FrontEnd(owner, text, (type & ~0xFu) | kPmbOkCancel);
}

int PanelMsgBoxOkCancel(QWidget* owner, int textId, unsigned type, int)
{
    return FrontEnd(owner, PanelResString(textId), (type & ~0xFu) | kPmbOkCancel);
}

int PanelMsgBoxYesNo(QWidget* owner, const QString& text, unsigned type, int)
{
    return FrontEnd(owner, text, (type & ~0xFu) | kPmbYesNo);
}

int PanelMsgBoxYesNo(QWidget* owner, int textId, unsigned type, int)
{
    return FrontEnd(owner, PanelResString(textId), (type & ~0xFu) | kPmbYesNo);
}

int PanelMsgBoxYesNoCancel(QWidget* owner, const QString& text, unsigned type, int)
{
    return FrontEnd(owner, text, (type & ~0xFu) | kPmbYesNoCancel);
}

int PanelMsgBoxYesNoCancel(QWidget* owner, int textId, unsigned type, int)
{
    return FrontEnd(owner, PanelResString(textId), (type & ~0xFu) | kPmbYesNoCancel);
}
