/*
 * Shows the drag and drop options either as a general settings sheet or as a prompt beside the
 * pointer during a drop. The constructor binds the controls to the caller's CDragDropOptions,
 * OnInitDialog then disables what does not apply to the current drag, and OnCommand keeps the
 * measure alignment box in step with the chosen radio button. The options object is held by
 * reference and must outlive the page.
 */
#include "editing/dialogs/DragDropPropPage.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "QRVUtil/StringDictDict.h"
#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"
#include "ui/GenPropertySheet.h"

namespace {

// A missing control, or one that is not a button, counts as unchecked.
bool IsBoxChecked(QWidget* page, int id)
{
    auto* button = dynamic_cast<QAbstractButton*>(GetDlgItem(page, id));
    return button && button->isChecked();
}

} // namespace

CDragDropPropPage::CDragDropPropPage(CDragDropOptions& options, EMode mode, bool transposing, bool hasAudio)
    : CGenPropertyPage(kTemplateId, QStringLiteral("Drag and Drop")), m_options(options), m_mode(mode),
      m_transposing(transposing), m_hasAudio(hasAudio)
{
    AddCheckBox(kLinkedId, QStringLiteral("Copy Entire Clips as &Linked Clips"), CRect(10, 8, 290, 28));
    AddCheckBox(kSplitAudioId, QStringLiteral("S&plit Audio Events"), CRect(10, 32, 290, 52));
    AddRadio(kBlendId, QStringLiteral("&Blend Old and New"), CRect(10, 62, 290, 82), true);
    AddRadio(kReplaceId, QStringLiteral("&Replace Old with New"), CRect(10, 84, 290, 104), false);
    AddRadio(kSlideId, QStringLiteral("&Slide Over Old to Make Room"), CRect(10, 106, 290, 126), false);
    AddCheckBox(kAlignId, QStringLiteral("Align to &Measures"), CRect(28, 130, 290, 150));
    AddCheckBox(kAskId, QStringLiteral("As&k This Every Time"), CRect(10, 160, 290, 180));
    SetClientSize(300, 190);
    BindProperty(kLinkedId, &m_options.linkedClips);
    BindProperty(kSplitAudioId, &m_options.splitAudio);
    // One binding covers the three radio buttons: it names the first of them, and the other two
    // have no binding of their own.
    BindProperty(kBlendId, &m_options.dropBehavior);
    BindProperty(kAlignId, &m_options.measureAlign);
    BindProperty(kAskId, &m_options.askEveryTime);
}

bool CDragDropPropPage::OnInitDialog()
{
    // The base class runs first so that the changes below are made on top of its initial state;
    // otherwise it could set the linked box again.
    CGenPropertyPage::OnInitDialog();
    // In modeSheet there is no drag to judge by, so the linked and split boxes stay available
    // whatever the transposing and audio flags say.
    if (m_mode != modeSheet) {
        // A move or a transposing drag never copies clips linked.
        if (m_mode == modeMove || m_transposing) {
            if (auto* linked = dynamic_cast<QAbstractButton*>(GetDlgItem(this, kLinkedId))) {
                linked->setChecked(false);
                linked->setEnabled(false);
            }
        }
        // The split box is only disabled here and keeps its check mark, whereas the linked box
        // above is also cleared.
        if (!m_hasAudio)
            if (QWidget* split = GetDlgItem(this, kSplitAudioId))
                split->setEnabled(false);
    }
    EnableAlign();
    return true;
}

// Alignment can be chosen for Replace and Slide but not for Blend. Only the enabled state changes,
// so a check mark survives a switch to Blend and back.
void CDragDropPropPage::EnableAlign()
{
    if (QWidget* align = GetDlgItem(this, kAlignId))
        align->setEnabled(IsBoxChecked(this, kReplaceId) || IsBoxChecked(this, kSlideId));
}

bool CDragDropPropPage::OnCommand(int id, int code, QWidget* ctrl)
{
    // The base class handles the command first, and its result is returned unchanged whether or
    // not the alignment box was updated.
    bool handled = CGenPropertyPage::OnCommand(id, code, ctrl);
    if (id == kBlendId || id == kReplaceId || id == kSlideId)
        EnableAlign();
    return handled;
}

bool RunDragDropOptionsSheet(CDragDropOptions& options, CDragDropPropPage::EMode mode, bool transposing,
                             bool hasAudio, QWidget* parent)
{
    CDragDropPropPage page(options, mode, transposing, hasAudio);
    const QString title = QString::fromUtf8(GetResString(GetResourceModule(), 16534));
    CGenPropertySheet sheet(nullptr, nullptr, nullptr, &title, parent, 0);
    sheet.AddPage(&page);
    if (mode != CDragDropPropPage::modeSheet) {
        // Bottom-right corner 10 pixels above and left of the pointer, kept on the screen.
        sheet.adjustSize();
        const QPoint at = QCursor::pos() - QPoint(10, 10);
        // With the pointer at (500, 400) and a sheet of 320 by 240, the corner goes to (170, 150).
        // With the pointer at (200, 100) both values would be negative, so they are raised to the
        // left and top of the screen's available area. Right and bottom need no limit of their own
        // because the sheet is placed up and left of the pointer.
        QPoint topLeft(at.x() - sheet.width(), at.y() - sheet.height());
        if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
            const QRect area = screen->availableGeometry();
            topLeft.setX(std::max(topLeft.x(), area.left()));
            topLeft.setY(std::max(topLeft.y(), area.top()));
        } else {
            topLeft.setX(std::max(topLeft.x(), 0));
            topLeft.setY(std::max(topLeft.y(), 0));
        }
        sheet.move(topLeft);
    }
    return sheet.DoModal() == IDOK;
}
