// One-property prompt.
#include "ui/SinglePropDlg.h"

#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Window.h"
#include "props/PropText.h"
#include "ui/UiStrings.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

// Asks for one property's value in a small dialog sized to its prompt. The constructor that takes
// string ids loads both texts and hands them to the other one, which builds the controls and then
// ties the property to the edit field. When the dialog opens, OnInitDialog sets the texts and lays
// out the row from left to right: prompt, edit, buttons.
CSinglePropDlg::CSinglePropDlg(CProperty* prop, int captionId, int promptId, int helpId, QWidget* parent)
    : CSinglePropDlg(prop, LoadUiString(captionId), LoadUiString(promptId), helpId, parent)
{
}

CSinglePropDlg::CSinglePropDlg(CProperty* prop, const QString& caption, const QString& prompt, int helpId,
                               QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_pProp(prop), m_caption(caption), m_prompt(prompt)
{
    // Build comes first: BindProperty names the edit by kEditId, which exists only once Build has
    // added it.
    Build(helpId);
    BindProperty(kEditId, prop);
}

void CSinglePropDlg::Build(int helpId)
{
    // The template's layout; OnInitDialog fits it to the texts.
    AddStatic(kPromptId, QString(), CRect(7, 9, 60, 23));
    AddEdit(kEditId, CRect(64, 7, 120, 27));
    AddButton(IDOK, tr("OK"), CRect(130, 7, 205, 30), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(130, 36, 205, 59));
    AddButton(ID_HELP, tr("Help"), CRect(130, 65, 205, 88));
    SetClientSize(212, 96);
    if (helpId)
        SetHelpContextId(helpId);
}

bool CSinglePropDlg::OnInitDialog()
{
    const int w = CInterfaceFont::BoldAvgCharWidth();
    setWindowTitle(m_caption);
    QWidget* prompt = GetDlgItem(this, kPromptId);
    QWidget* edit = GetDlgItem(this, kEditId);
    if (auto* l = dynamic_cast<QLabel*>(prompt))
        l->setText(m_prompt);
    const int textW = QFontMetrics(CInterfaceFont::Normal()).horizontalAdvance(m_prompt);
    QRect pr = prompt->geometry();
    pr.setWidth(textW + w);
    prompt->setGeometry(pr);
    // A text property gets 62 average characters of width, other kinds 14: with w = 7 that is 434
    // or 98 pixels.
    const int editW = dynamic_cast<CPropText*>(m_pProp) ? 2 * w + 4 * 15 * w : 2 * w + 4 * 3 * w;
    QRect er = edit->geometry();
    // Left plus width, since QRect::right() is one pixel short of the edge.
    er.moveLeft(pr.left() + pr.width());
    er.setWidth(editW);
    edit->setGeometry(er);
    int right = 0;
    for (int id : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL), static_cast<int>(ID_HELP)}) {
        if (QWidget* b = GetDlgItem(this, id)) {
            QRect br = b->geometry();
            br.moveLeft(er.left() + er.width() + 3 * w);
            b->setGeometry(br);
            right = br.left() + br.width();
        }
    }
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // The left margin of the prompt is repeated at the right of the buttons.
    resize(right + pr.left() + 2 * frame, height());
    CenterWindowInWorkArea(this, false);
    return CGenDialog::OnInitDialog();
}
