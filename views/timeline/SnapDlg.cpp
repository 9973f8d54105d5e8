/*
 * Builds the dialog, fills its list and turns the user's choice back into a grid in ticks. The
 * list and the edit field follow each other through two signal handlers, so on OK the text of the
 * field decides, except for the extra first row, which is recognised by its selection.
 * DoDataExchange leaves the result in m_grid, where GetGrid finds it after the dialog has closed.
 */
#include "views/timeline/SnapDlg.h"

#include "ui/UiStrings.h"
#include "views/timeline/SnapGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>

// Negative and oversized indexes are brought into the table here: first -1 becomes 0, last -1 or
// 20 becomes 11.
CSnapDlg::CSnapDlg(int grid, bool offerNone, bool offerEvents, int timebase, int first, int last, int* moveMode,
                   QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_grid(grid), m_offerNone(offerNone), m_offerEvents(offerEvents),
      m_timebase(timebase), m_first(first < 0 ? 0 : std::min(first, CSnapGrid::kStandardCount - 1)),
      m_last(last < 0 ? CSnapGrid::kStandardCount - 1 : std::min(last, CSnapGrid::kStandardCount - 1)),
      m_moveMode(moveMode)
{
    setWindowTitle(tr("Snap to Grid"));
    QLabel* label = AddStatic(0, tr("&Resolution:"), CRect(10, 10, 150, 26));
    // A simple combo box: the edit field over a list that is always shown.
    m_edit = AddEdit(kComboId, CRect(10, 28, 150, 50));
    m_edit->setMaxLength(80);
    label->setBuddy(m_edit);
    m_list = new QListWidget(this);
    m_list->setGeometry(10, 50, 140, 150);
    m_moveTo = AddRadio(kMoveToId, tr("Move &to:"), CRect(10, 208, 150, 228), true);
    m_moveBy = AddRadio(kMoveById, tr("&Move by:"), CRect(10, 230, 150, 250), false);
    AddButton(IDOK, tr("OK"), CRect(165, 10, 240, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(165, 39, 240, 62));
    AddButton(ID_HELP, tr("Help"), CRect(165, 68, 240, 91));
    AddStatic(0, tr("Pick a standard duration or enter a number of ticks."), CRect(10, 256, 240, 290))
        ->setWordWrap(true);
    SetClientSize(250, 296);

    // setText raises textChanged but not textEdited, so filling the field here does not run the
    // typing handler below.
    QObject::connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_list->item(row) && m_edit->text() != m_list->item(row)->text())
            m_edit->setText(m_list->item(row)->text());
    });
    // Typing keeps the list's selection on the entry the text names, or on none.
    QObject::connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QList<QListWidgetItem*> found = m_list->findItems(text, Qt::MatchFixedString);
        // Without the block the handler above would write the entry's own spelling over the text
        // while it is being typed, since the match ignores case.
        QSignalBlocker block(m_list);
        m_list->setCurrentRow(found.isEmpty() ? -1 : m_list->row(found.front()));
    });
    // A double-click on an entry confirms it.
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OnOK(); });
}

bool CSnapDlg::OnInitDialog()
{
    const bool ok = CGenDialog::OnInitDialog();
    int selected = -1;
    if (m_offerNone) {
        m_list->addItem(LoadUiString(CSnapGrid::kStrNone));
        if (m_grid == 0)
            selected = 0;
    } else if (m_offerEvents) {
        m_list->addItem(LoadUiString(CSnapGrid::kStrEvents));
        if (m_grid == -1)
            selected = 0;
    }
    for (int i = m_first; i <= m_last; ++i) {
        m_list->addItem(LoadUiString(CSnapGrid::Standard(i).stringId));
        // At timebase 120 a grid of 480 selects the entry with divisor 1000, because 120 x 4 x
        // 1000 / 1000 is 480.
        if (selected < 0 && CSnapGrid::StandardGrid(i, m_timebase) == m_grid)
            selected = m_list->count() - 1;
    }
    // Selecting a row also fills the edit field through the handler set up in the constructor; a
    // grid outside the list appears as a bare number.
    if (selected >= 0)
        m_list->setCurrentRow(selected);
    else
        m_edit->setText(QString::number(m_grid));

    const bool withMode = m_moveMode != nullptr;
    m_moveTo->setEnabled(withMode);
    m_moveBy->setEnabled(withMode);
    if (withMode)
        (*m_moveMode == 1 ? m_moveTo : m_moveBy)->setChecked(true);
    return ok;
}

void CSnapDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed)
        return;
    const QString text = m_edit->text().left(80);
    const bool firstSelected = HasExtraFirst() && m_list->currentRow() == 0;
    int grid = 0;
    if (m_offerEvents && firstSelected) {
        grid = -1;
    } else if (m_offerNone && firstSelected) {
        grid = 0;
    } else {
        int standard = -1;
        // Searches the whole table, not just the rows shown, so a standard name may be typed even
        // when first and last narrow the list.
        for (int i = 0; i < CSnapGrid::kStandardCount && standard < 0; ++i)
            if (text.compare(LoadUiString(CSnapGrid::Standard(i).stringId), Qt::CaseInsensitive) == 0)
                standard = i;
        if (standard >= 0) {
            grid = CSnapGrid::StandardGrid(standard, m_timebase);
        } else {
            grid = std::atoi(text.toLatin1().constData());
            // The limits hold for typed ticks alone: the measure entry, 480000 at timebase 120,
            // takes the branch above. Text without a leading number reads as 0.
            if (grid < (m_offerNone ? 0 : 1) || grid > 32767) {
                pDX->PrepareCtrl(kComboId);
                pDX->Fail();
                return;
            }
        }
    }
    // Written after validation, so a refused number leaves the caller's move mode as it was.
    if (m_moveMode)
        *m_moveMode = m_moveTo->isChecked() ? 1 : 0;
    m_grid = grid;
}
