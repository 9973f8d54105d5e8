// Patch combo: the patch names of one bank.
#include "instruments/dialogs/PatchCombo.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"

// Offers the 128 patches of a bank, with the item index serving as the patch number. The wanted
// patch is kept in m_patch apart from the combo's index, so it outlives the clearing in Fill,
// which selects it again at the end.
CPatchCombo::CPatchCombo(QWidget* parent) : QComboBox(parent) {}

CPatchCombo::~CPatchCombo() = default;

void CPatchCombo::Fill(int port, int channel, int bank)
{
    setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet(this);
        clear();
        CInstrument* instrument = GetAssignedInstrument(port, channel);
        CNameList* list = instrument ? instrument->GetPatchNames(bank) : nullptr;
        for (int i = 0; i < 128; ++i)
            addItem(list ? QString::fromUtf8(list->GetItemName(i)) : QString::number(i));
    }
    setUpdatesEnabled(true);
    SetPatch(m_patch);
}

void CPatchCombo::SetPatch(int patch)
{
    m_patch = patch;
    // A patch outside the items shows no selection but stays in m_patch, so after SetPatch(-1)
    // GetPatch returns -1.
    setCurrentIndex(patch >= 0 && patch < count() ? patch : -1);
}

int CPatchCombo::GetPatch()
{
    if (currentIndex() >= 0)
        m_patch = currentIndex();
    return m_patch;
}
