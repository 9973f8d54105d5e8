// Bank combo: filled from the instrument's patch-name banks.
#include "instruments/dialogs/BankCombo.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"

#include <QLineEdit>

CBankCombo::CBankCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Typing a number must not add it to the list.
    setInsertPolicy(QComboBox::NoInsert);
}

CBankCombo::~CBankCombo() = default;

void CBankCombo::Fill(int port, int channel)
{
    setUpdatesEnabled(false);
    {
        // Quiet while refilling: a listener reading the bank now would see the interim "---".
        const QSignalBlocker quiet(this);
        clear();
        addItem(QStringLiteral("---"), -1);
        if (CInstrument* instrument = GetAssignedInstrument(port, channel)) {
            const CDict<int, CNameList*>& lists = instrument->GetBankPatchLists();
            for (int i = 0; i < lists.GetCount(); ++i) {
                const int bank = CInstrument::KeyBank(lists.GetKeyAt(i));
                CNameList* list = lists.GetValueAt(i);
                // The any-bank entry is no bank one could choose.
                if (bank == -1 || !list)
                    continue;
                addItem(QString::asprintf("%u-%s", static_cast<unsigned>(bank), list->GetName().c_str()), bank);
            }
    }
    }
    setUpdatesEnabled(true);
    SetBank(m_bank);
}

void CBankCombo::SetBank(int bank)
{
    m_bank = bank;
    const int index = findData(bank);
    setCurrentIndex(index);
    if (index < 0 && lineEdit())
        lineEdit()->setText(QString::asprintf("%u", static_cast<unsigned>(bank)));
}

int CBankCombo::GetBank()
{
    // The edit field is read rather than the selection, so that a typed bank without an item of
    // its own (shown by SetBank as a bare number) is kept instead of turning into "none".
    const QString text = currentText();
    if (text.isEmpty() || !text.at(0).isDigit()) {
        m_bank = -1;
        return m_bank;
    }
    long long value = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
        if (value > MaxBank) {
            value = MaxBank;
            break;
        }
    }
    m_bank = static_cast<int>(value);
    return m_bank;
}
