// "Bank Number" and "Patch Number": pre-filled, and OK only within -1..16383 and -1..127.
#include "InstrumentDialogsFixture.h"

#include "instruments/dialogs/BankNumberDlg.h"
#include "instruments/dialogs/PatchNumberDlg.h"

#include <QLineEdit>

namespace {

// A refused value must leave the dialog open with its message last in messages; then the bound
// itself must close it. For highest 127 the refused values are 128 and -2, one step outside either
// end, and 127 comes back from GetNumber.
template <class Dlg>
void CheckRange(int highest, const char* picture, std::vector<std::string>& messages)
{
    Dlg dlg(7, nullptr);
    dlg.EnsureInitialized();
    auto* edit = static_cast<QLineEdit*>(GetDlgItem(&dlg, Dlg::kEditId));
    EXPECT_EQ(edit->text(), "7");
    InstrumentDialogsTest::Snapshot(&dlg, picture);
    for (int refused : {highest + 1, -2}) {
        edit->setText(QString::number(refused));
        InstrumentDialogsTest::Click(&dlg, IDOK);
        EXPECT_TRUE(dlg.isVisible()) << refused;
        // A failed ASSERT leaves only CheckRange, before back() is undefined on an empty vector;
        // the calling test still goes on to its next dialog.
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), "Please enter a value from -1 through " + std::to_string(highest));
    }
    edit->setText(QString::number(highest));
    InstrumentDialogsTest::Click(&dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.GetNumber(), highest);
}

} // namespace

TEST_F(InstrumentDialogsTest, NumberDialogsCheckTheirRanges)
{
    CheckRange<CBankNumberDlg>(16383, "bank-number.png", messages);
    CheckRange<CPatchNumberDlg>(127, "patch-number.png", messages);
}
