// "Import Instrument Definitions": the names offered sorted, OK only with a choice, the choice
// handed back in list order.
#include "InstrumentDialogsFixture.h"

#include "instruments/dialogs/ImportInstrumentsDlg.h"

#include <QListWidget>

TEST_F(InstrumentDialogsTest, ImportDialogOffersSortedNamesAndReturnsTheChoice)
{
    std::vector<std::string> names{"Zither", "Accordion", "Marimba"};
    CImportInstrumentsDlg dlg(&names, nullptr);
    dlg.EnsureInitialized();
    ASSERT_EQ(dlg.List()->count(), 3);
    EXPECT_EQ(dlg.List()->item(0)->text(), "Accordion");
    EXPECT_EQ(dlg.List()->currentRow(), 0);
    EXPECT_FALSE(GetDlgItem(&dlg, IDOK)->isEnabled());
    Snapshot(&dlg, "import-instruments.png");

    dlg.List()->item(2)->setSelected(true);
    dlg.List()->item(0)->setSelected(true);
    EXPECT_TRUE(GetDlgItem(&dlg, IDOK)->isEnabled());
    Click(&dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(names, (std::vector<std::string>{"Accordion", "Zither"}));
}
