// Bank-select method combo with its own item drawing.
#include "instruments/dialogs/BankSelMethodCombo.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/ResString.h"
#include "platform/ui/InterfaceFont.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws each method as the combo's owner would: highlight or window colours, the text centred
// vertically, a "*" after the instrument's own method, and the focus rectangle.
class CMethodItemDelegate : public QStyledItemDelegate {
public:
    // The combo is also the delegate's parent object, so it deletes the delegate and m_combo is
    // held without ownership.
    explicit CMethodItemDelegate(CBankSelMethodCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The row height comes from the font that paint uses, not from the view's own, so the two
        // must change together; the 2 leaves a pixel above and below.
        size.setHeight(QFontMetrics(CInterfaceFont::Normal()).boundingRect(QStringLiteral("M")).height() + 2);
        return size;
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->save();
        p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        p->setFont(CInterfaceFont::Normal());
        QString text = index.data(Qt::DisplayRole).toString();
        // The star is added while drawing and is not part of the item's text, so it follows the
        // instrument assigned at that moment. GetInstrumentMethod gives -1 when there is none,
        // which matches no item.
        if (index.data(Qt::UserRole).toInt() == m_combo->GetInstrumentMethod())
            text += QLatin1Char('*');
        p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        if (option.state & QStyle::State_HasFocus) {
            QPen pen(pal.text().color(), 1, Qt::DotLine);
            p->setPen(pen);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the
            // size is cut by one to stay inside the row.
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

private:
    CBankSelMethodCombo* m_combo;
};

} // namespace

CBankSelMethodCombo::CBankSelMethodCombo(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new CMethodItemDelegate(this));
}

CBankSelMethodCombo::~CBankSelMethodCombo() = default;

void CBankSelMethodCombo::Fill(int port, int channel)
{
    m_port = port;
    m_channel = channel;
    clear();
    // Listed in this order; the item's data is the method.
    static const int kOrder[4] = {CInstrument::Normal, CInstrument::Controller0, CInstrument::Controller32,
                                  CInstrument::Patch100};
    for (int method : kOrder)
        addItem(QString::fromUtf8(LoadResString(CInstrument::BankSelMethodNameIds[method])), method);
    SetMethod(m_method);
}

// A method with no matching item leaves the combo without a selection but is still remembered.
// SetMethod(2) before Fill finds count() at 0 and selects -1; Fill then adds the four items and
// its closing SetMethod(m_method) selects index 2.
void CBankSelMethodCombo::SetMethod(int method)
{
    m_method = method;
    setCurrentIndex(method >= 0 && method < count() ? method : -1);
}

int CBankSelMethodCombo::GetMethod()
{
    // The items stand in method order, so the index is the method.
    if (count() > 0 && currentIndex() >= 0)
        m_method = currentIndex();
    // With no selection this is the value last set or read.
    return m_method;
}

int CBankSelMethodCombo::GetInstrumentMethod() const
{
    if (m_port < 0)
        return -1;
    CInstrument* instrument = GetAssignedInstrument(m_port, m_channel);
    return instrument ? instrument->GetBankSelMethod() : -1;
}
