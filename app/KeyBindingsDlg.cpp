/*
 * Edits a private copy of the key slots and hands it to the shared CKeyBindings only on OK. The
 * constructor copies the codes and OnInitDialog builds the action entries and fills both lists;
 * from then on selecting a key sets the action list, and choosing an action changes the selected
 * slot's code. File bindings carry global atoms, which are reference counted, so the copy, the
 * file entries and the binding table each need references of their own. Rows of the action list
 * share their index with m_entries, so the two must stay in step.
 */
#include "app/KeyBindingsDlg.h"

#include "QRVUtil/ResModule.h"
#include "app/AppUserFolders.h"
#include "app/BindingListCombo.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "settings/UserPath.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>

namespace {

QString BindingResText(int id)
{
    char buffer[256];
    return GetResourceModule()->LoadString(id, buffer, sizeof buffer) ? QString::fromUtf8(buffer) : QString();
}

// The key of a slot as the editor names it: "Ctrl+A", "F5", "Ctrl+F5", "Shift+F5".
QString SlotKeyName(int slot)
{
    // Slots 0 to 25 are the letters A to Z; from 26 on each function key takes three slots in a
    // row. Slot 40 gives 14 / 3 + 1 = 5 and 14 % 3 = 2, so F5 in the third format; the last slot,
    // 61, gives F12.
    if (slot < 26)
        return BindingResText(16567).replace(QStringLiteral("%c"), QChar('A' + slot));
    const int f = (slot - 26) / 3 + 1;
    static const int kFormats[3] = {16568, 16569, 16570};
    return BindingResText(kFormats[(slot - 26) % 3]).replace(QStringLiteral("%d"), QString::number(f));
}

// Files of a user folder with an extension, as file entries under a header.
void AddFileEntries(std::vector<SBindingEntry>& entries, const QString& header, const char* folder,
                    const QString& pattern, uint32_t kind, bool keepExtension)
{
    CUserPath* path = GetAppUserFolder(folder);
    if (!path)
        return;
    const QStringList files = QDir(QString::fromStdString(path->GetDefault()))
                                  .entryList({pattern}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty())
        return;
    entries.push_back({header.toStdString(), kBindingEmpty});
    for (const QString& file : files) {
        const std::string name = (keepExtension ? file : file.left(file.lastIndexOf('.'))).toStdString();
        if (!IsSafeBindingName(name))
            continue;
        // GlobalAddAtom takes a reference that the entry holds until ReleaseBindingList; a zero
        // atom means failure, and the file is left out.
        if (ATOM atom = GlobalAddAtom(name))
            entries.push_back({name, MakeBindingCode(kind, atom)});
    }
}

} // namespace

CKeyBindingsDlg::CKeyBindingsDlg(CKeyBindings& bindings, QWidget* parent) : CGenDialog(kTemplateId, parent), m_bindings(bindings)
{
    setWindowTitle(QStringLiteral("Key Bindings"));
    SetClientSize(460, 330);
    AddStatic(0, QStringLiteral("Keys:"), CRect(10, 8, 200, 24));
    m_keys = new QListWidget(this);
    SetDlgCtrlID(m_keys, IDC_KEYS);
    m_keys->setGeometry(10, 26, 440, 220);
    AddStatic(0, QStringLiteral("Action of the selected key:"), CRect(10, 254, 300, 270));
    m_actions = AddCombo(IDC_ACTION, CRect(10, 272, 450, 296), false);
    AddButton(IDOK, QStringLiteral("OK"), CRect(290, 302, 366, 326), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(374, 302, 450, 326));
    for (int i = 0; i < kKeySlotCount; ++i) {
        m_codes[i] = m_bindings.GetSlot(i);
        // The editor's copy holds its own reference to a file binding's name.
        if (IsFileBinding(m_codes[i]))
            GlobalAddAtom(GlobalGetAtomName(BindingAtom(m_codes[i])));
    }
}

CKeyBindingsDlg::~CKeyBindingsDlg()
{
    // Emptying each slot gives back the copy's atom references, after OK as well as Cancel.
    for (BindingCode& code : m_codes)
        SetChosen(int(&code - m_codes), kBindingEmpty);
    ReleaseBindingList(m_entries);
}

void CKeyBindingsDlg::SetChosen(int slot, BindingCode code)
{
    // The old reference is dropped before the new one is taken, so the atom in code must be held
    // elsewhere, as m_entries holds those of the listed files.
    if (IsFileBinding(m_codes[slot]))
        GlobalDeleteAtom(BindingAtom(m_codes[slot]));
    if (IsFileBinding(code))
        GlobalAddAtom(GlobalGetAtomName(BindingAtom(code)));
    m_codes[slot] = code;
}

QString CKeyBindingsDlg::SlotText(int slot) const
{
    const BindingCode code = m_codes[slot];
    QString action = BindingResText(16558);
    if (code != kBindingEmpty) {
        // A binding that isn't in the list, such as one to a file no longer in its folder, gets a
        // text of its own instead of the empty slot's.
        const int at = FindBindingEntry(m_entries, code);
        action = at >= 0 ? QString::fromStdString(m_entries[size_t(at)].text) : BindingResText(16566);
    }
    return SlotKeyName(slot) + '\t' + action;
}

bool CKeyBindingsDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    CTunemillApp* app = CTunemillApp::Get();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    m_entries.push_back({BindingResText(16558).toStdString(), kBindingEmpty});
    for (SBindingEntry& e : BuildBindingList(MenuTreeOf(frame ? frame->menuBar() : nullptr)))
        m_entries.push_back(std::move(e));
    AddFileEntries(m_entries, BindingResText(16565), "KspFolder", QStringLiteral("*.KSP"), kBindKspFile, true);
    AddFileEntries(m_entries, QStringLiteral("--- Window Layouts ---"), "LayoutFolder",
                   QStringLiteral("*.TunemillWindowLayout"), kBindLayoutFile, false);
    AddFileEntries(m_entries, QStringLiteral("--- Panelcraft Panels ---"), "PanelFolder",
                   QStringLiteral("*.TunemillPanelcraft"), kBindPanelFile, false);
    m_filling = true;
    AddBindingEntries(m_actions, m_entries);
    for (int i = 0; i < kKeySlotCount; ++i)
        m_keys->addItem(SlotText(i));
    m_filling = false;
    connect(m_keys, &QListWidget::currentRowChanged, this, [this] { OnKeyChanged(); });
    connect(m_actions, &QComboBox::currentIndexChanged, this, [this] { OnActionChanged(); });
    // Done after the connections, so OnKeyChanged runs and shows the first key's action.
    m_keys->setCurrentRow(0);
    return true;
}

void CKeyBindingsDlg::OnKeyChanged()
{
    const int slot = m_keys->currentRow();
    if (slot < 0)
        return;
    // setCurrentIndex would otherwise reach OnActionChanged and set the slot again. An unlisted
    // binding gives a negative index, which clears the choice in the action list but leaves the
    // slot's code alone.
    m_filling = true;
    // The empty entry stands first; a header's data is the empty code as well.
    const int at = m_codes[slot] == kBindingEmpty ? 0 : FindBindingEntry(m_entries, m_codes[slot]);
    m_actions->setCurrentIndex(at);
    m_filling = false;
}

void CKeyBindingsDlg::OnActionChanged()
{
    const int slot = m_keys->currentRow();
    const int at = m_actions->currentIndex();
    if (m_filling || slot < 0 || at < 0)
        return;
    SetChosen(slot, m_entries[size_t(at)].data);
    m_keys->item(slot)->setText(SlotText(slot));
}

void CKeyBindingsDlg::OnOK()
{
    CGenDialog::OnOK();
    for (int i = 0; i < kKeySlotCount; ++i) {
        const BindingCode code = m_codes[i];
        // The table needs a reference of its own, since the destructor releases the dialog's.
        if (IsFileBinding(code))
            GlobalAddAtom(GlobalGetAtomName(BindingAtom(code)));
        m_bindings.SetSlot(i, code);
    }
    if (!m_bindings.Save(CTunemillApp::KeyBindingsPath()))
        if (CTunemillApp* app = CTunemillApp::Get())
            app->WarningMessageText("The key bindings could not be saved.");
}
