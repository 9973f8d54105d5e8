// Bank-select method nodes.
#include "instruments/dialogs/NodeBankSelMethod.h"

#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/NodeIcons.h"
#include "instruments/dialogs/NodeSupport.h"

// Shows a bank-select method as the text MethodText gives for its number, with the same picture
// whether expanded or not.
QString CNodeBankSelMethod::GetLabel() const { return MethodText(m_method); }
int CNodeBankSelMethod::GetImage(bool) const { return imgMethod; }
