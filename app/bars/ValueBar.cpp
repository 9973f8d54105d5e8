/*
 * Gives the value bars their shared means of placing text fields and drop-down lists and of
 * colouring fields. A derived bar inserts a slot, then passes it to AddField or AddList, which
 * centre the control vertically and register its tooltip.
 */
#include "app/bars/ValueBar.h"

#include "app/bars/WorkingSong.h"
#include "platform/ui/InterfaceFont.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>

namespace {
// A drop-down list that gives the keyboard back to the main window when it closes.
class CBarList : public QComboBox {
public:
    explicit CBarList(QWidget* parent) : QComboBox(parent) {}
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // Runs after the base class has closed the popup, so that closing does not take the focus
        // back.
        FocusMainWindow();
    }
};
} // namespace

CValueBar::CValueBar(const QString& caption, int controlId, QWidget* parent) : CFlatBar(caption, controlId, parent)
{
    m_toolTips.Create(this);
}

CValueBar::~CValueBar() = default;

int CValueBar::CharWidth()
{
    // Times are digits: a width of a digit at least, so that a field shows its whole time.
    static const int digit = QFontMetrics(CInterfaceFont::Bold()).horizontalAdvance(QLatin1Char('0'));
    return std::max(CInterfaceFont::BoldAvgCharWidth(), digit);
}

int CValueBar::LineHeight()
{
    return CInterfaceFont::LineHeight();
}

bool CValueBar::OnCtlColorEdit(QWidget*, COLORREF&, COLORREF&)
{
    // By default the bar supplies no colours; a derived bar overrides this and can answer through
    // OnBlack.
    return false;
}

bool CValueBar::OnBlack(COLORREF textColour, COLORREF& text, COLORREF& background)
{
    text = textColour;
    background = RGB(0, 0, 0);
    return true;
}

CFakeEdit* CValueBar::AddField(QWidget* slot, int x, int width, const char* text, int id, const QString& tip)
{
    auto* field = new CFakeEdit;
    const int height = LineHeight() + 4;
    // A slot 28 high with a field 18 high puts the top at 5.
    const int top = (slot->height() - height) / 2;
    if (!field->CreateEx(WS_EX_CLIENTEDGE, QString::fromUtf8(text), ES_RIGHT, CRect(x, top, x + width, top + height),
                         slot, id)) {
        // The field is not handed over on failure, so it is freed here; callers get null to test.
        delete field;
        return nullptr;
    }
    m_toolTips.AddTool(field, tip);
    return field;
}

bool CValueBar::AddTimeRangeFields(int position, int fromId, const QString& fromTip, const QString& thruTip,
                                   CFakeEdit*& from, CFakeEdit*& thru)
{
    const int width = 22 * CharWidth();
    QWidget* slot = InsertSlot(position, width);
    from = AddField(slot, 0, width / 2, "1:1:000", fromId, fromTip);
    // The second field's id is fromId + 1, so that id has to be free. It also takes the odd pixel:
    // a width of 155 splits into 77 and 78.
    thru = AddField(slot, width / 2, width - width / 2, "1:1:000", fromId + 1, thruTip);
    return from && thru;
}

QComboBox* CValueBar::AddList(QWidget* slot, int x, int width, int droppedLines, int id, const QString& tip)
{
    auto* list = new CBarList(slot);
    list->setFont(CInterfaceFont::Normal());
    // The drop height counts one line more than the items shown: 10 gives 9 visible items, and the
    // minimum is 1.
    list->setMaxVisibleItems(std::max(1, droppedLines - 1));
    list->setGeometry(x, (slot->height() - list->sizeHint().height()) / 2, width, list->sizeHint().height());
    list->setFocusPolicy(Qt::ClickFocus);
    SetDlgCtrlID(list, id);
    m_toolTips.AddTool(list, tip);
    // Qt leaves a child hidden when it is added to a parent already on screen, so it is shown
    // explicitly.
    list->show();
    return list;
}
