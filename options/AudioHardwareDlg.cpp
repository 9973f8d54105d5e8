// "Audio Hardware" (see AudioHardwareDlg.h).
#include "options/AudioHardwareDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEngine.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/MessageBox.h"

#include <QListWidget>
#include <QPushButton>

#include <strings.h>

namespace {
constexpr const char* kSuffix = " driver for Tunemill Velluma";
constexpr const char* kSection = "WINTUNE";
constexpr const char* kIni = "TUNEMILL.INI";
constexpr const char* kHardwareKey = "AudExtDLL";
}  // namespace

std::string CutDriverDescription(const std::string& description)
{
    // The suffix is 28 characters long, so a 33-character description ending in it is compared
    // from offset 5 and its first five characters are returned. The size test has to come first,
    // because the subtraction in the comparison is unsigned and would wrap for a shorter
    // description.
    const std::string suffix = kSuffix;
    if (description.size() > suffix.size() &&
        description.compare(description.size() - suffix.size(), suffix.size(), suffix) == 0)
        return description.substr(0, description.size() - suffix.size());
    return description;
}

CAudioHardwareDlg::CAudioHardwareDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Audio Hardware"));
    AddStatic(-1, QStringLiteral("Audio driver:"), CRect(10, 10, 290, 26));
    m_list = new QListWidget(this);
    m_list->setGeometry(10, 28, 280, 120);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    ::SetDlgCtrlID(m_list, kListId);
    AddButton(IDOK, QStringLiteral("OK"), CRect(300, 10, 390, 34), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(300, 40, 390, 64));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(300, 70, 390, 94));
    SetClientSize(400, 160);
    // Connected before the list is filled, so selecting the stored row in OnInitDialog already
    // passes through UpdateOk.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
}

bool CAudioHardwareDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    const std::string stored = GetPrivateProfileString(kSection, kHardwareKey, "", kIni);
    m_storedIndex = -1;
    for (const SAudBackend& backend : AudGetBackends()) {
        m_list->addItem(QString::fromStdString(CutDriverDescription(backend.description)));
        // One path is pushed for each row added, which makes a row number a valid index into
        // m_paths. OnOK depends on this, so the list must not be sorted or filtered on its own.
        m_paths.push_back(backend.path);
        // The stored path is matched without regard to case. An empty setting selects nothing, and
        // if two layers share a path the later row ends up selected.
        if (!stored.empty() && strcasecmp(stored.c_str(), backend.path.c_str()) == 0) {
            m_storedIndex = static_cast<int>(m_paths.size()) - 1;
            m_list->setCurrentRow(m_storedIndex);
        }
    }
    // Needed when no row matched: no selection change is signalled then, and OK has to be disabled
    // here.
    UpdateOk();
    return true;
}

void CAudioHardwareDlg::UpdateOk()
{
    // The choice OK stores is the selected item: without one there is nothing to store.
    if (QWidget* ok = ::GetDlgItem(this, IDOK))
        ok->setEnabled(!m_list->selectedItems().isEmpty());
}

void CAudioHardwareDlg::OnOK()
{
    // Goes by the selection and not the current row, since a list can have a current item that is
    // not selected. With no selection the row is -1, and the dialog stays open with nothing
    // written.
    const int row = m_list->selectedItems().isEmpty() ? -1 : m_list->row(m_list->selectedItems().front());
    if (row < 0 || row >= static_cast<int>(m_paths.size()))
        return;
    WritePrivateProfileString(kSection, kHardwareKey, m_paths[static_cast<size_t>(row)].c_str(), kIni);
    HRESMODULE module = GetResourceModule();
    MessageBoxText(this, QString::fromUtf8(GetResString(module, 17099)), QString::fromUtf8(GetResString(module, 17100)),
                   MB_OK);
    CGenDialog::OnOK();
}
