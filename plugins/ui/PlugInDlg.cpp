/*
 * Runs the modal set-up of one plug-in command. The constructor copies the command's mixing values
 * into m_mixing, and OnInitDialog builds the pages, tabs, preset row and buttons, has Layout place
 * them and shows the first page. From then on m_current names the page that is shown, and a change
 * of tab goes through OnTabChange, which the page being left can refuse. OK and Audition share one
 * path: apply the current page, apply the Mixing page, then copy m_mixing back to the command. The
 * preset store exists only for a plug-in with a state, so each use of it is tested.
 */
#include "plugins/ui/PlugInDlg.h"

#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "plugins/CmdPlugIn.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInManager.h"
#include "plugins/PlugInObject.h"
#include "plugins/ui/PlugInObjectStream.h"
#include "plugins/ui/PlugInParamPage.h"
#include "ui/GenPropertySheet.h"
#include "ui/UiStrings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

CPlugInDlg::CPlugInDlg(CTunemillDoc* doc, CCmdPlugIn& command, const QString& title, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_pDoc(doc), m_command(command), m_pObject(command.GetObject()), m_title(title)
{
    setWindowTitle(QStringLiteral("Property Page Host"));
    // The mode is forced into 0 to 2 before the cast, so a stored 7 becomes 2 and a stored -1
    // becomes 0.
    m_mixing.mixMode.SetValue(static_cast<EAMFilterMixMode>(std::clamp(command.mixMode, 0, 2)));
    m_mixing.returnTrack.m_value = command.returnTrack;
    m_mixing.keepOriginal.m_value = command.keepOriginal ? 1 : 0;
}

CPlugInDlg::~CPlugInDlg()
{
    // The pages are children of the dialog; the Mixing page is ours to delete, after it left.
    if (m_pMixing)
        m_pMixing->setParent(nullptr);
    // The store was given the combo, the stream and this dialog; ending it here, in the
    // destructor's body, makes it go while all three still exist.
    m_pPresets.reset();
}

CPropertyPage* CPlugInDlg::GetPage(int index) const
{
    // An index out of range gives null, which covers m_current while it is still -1; callers test
    // the result instead of the index.
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

bool CPlugInDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    setWindowTitle(m_title);
    const int b = CInterfaceFont::BaseUnitX(), v = CInterfaceFont::BaseUnitY();
    const CRect button(0, 0, 12 * b, 7 * v / 4);
    AddButton(IDOK, QStringLiteral("OK"), button, true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), button);
    m_pAudition = AddButton(kAuditionId, LoadUiString(kStrAudition), button);
    // Kept because the button reads as Stop during an audition and SetAuditionState has to put
    // this caption back.
    m_auditionText = m_pAudition->text();
    AddButton(kHelpId, QStringLiteral("Help"), button);

    // The pages: the plug-in's parameters, then Mixing for audio effects.
    if (m_pObject) {
        m_pParams = new CPlugInParamPage(*m_pObject, m_title);
        m_pages.push_back(m_pParams);
    }
    if (m_command.IsAudio()) {
        CSeq* song = m_pDoc ? m_pDoc->GetSong() : nullptr;
        // A default track of 0 or more replaces the one copied from the command; a negative one
        // leaves that as it was. This comes before the Mixing page is made from m_mixing.
        if (const int track = CMixingPropPage::DefaultReturnTrack(song); track >= 0)
            m_mixing.returnTrack.m_value = track;
        m_pMixing = std::make_unique<CMixingPropPage>(m_mixing, song);
        m_pages.push_back(m_pMixing.get());
    }
    for (CPropertyPage* page : m_pages) {
        // Qt::Widget makes the page a plain child, not a window of its own. It is initialised now,
        // while hidden, because Layout takes the largest page size before any page is shown.
        page->setParent(this, Qt::Widget);
        page->EnsureInitialized();
        page->hide();
    }
    m_pTabs = new QTabBar(this);
    SetDlgCtrlID(m_pTabs, kTabsId);
    // A single page needs no captions.
    if (m_pages.size() > 1)
        for (CPropertyPage* page : m_pages)
            m_pTabs->addTab(page->GetTitle());
    // Connected only after the tabs are added: the first addTab already emits currentChanged(0),
    // which would show a page before Layout has set m_pageRect.
    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) { OnTabChange(index); });

    // The preset row, when the plug-in can save its state.
    AddStatic(kPresetLabelId, QStringLiteral("Preset:"), CRect(0, 0, 6 * b, 2 * v));
    m_pCombo = AddCombo(kPresetComboId, CRect(0, 0, 30 * b, 2 * v), true, true);
    // Stops Qt from adding a typed name to the list on Enter; the store fills the list.
    m_pCombo->setInsertPolicy(QComboBox::NoInsert);
    AddPresetRowButton(this, kSaveId, CRect(0, 0, 3 * b, 2 * v));
    AddPresetRowButton(this, kDeleteId, CRect(0, 0, 3 * b, 2 * v));
    if (m_pObject && m_pObject->HasState()) {
        // Made before the store, which gets a bare pointer to it, and a second one as the source
        // of factory presets only when the plug-in has some.
        m_pStream = std::make_unique<CPlugInObjectStream>(*m_pObject);
        uint8_t clsid[16];
        ClassIdBytes(m_command.GetClassId(), clsid);
        m_pPresets = std::make_unique<CPresetStore>(m_pCombo, clsid, this, m_pStream.get(),
                                                    m_pObject->HasFactoryPresets() ? m_pStream.get() : nullptr,
                                                    m_pObject->IsAudio() ? CPresetStore::rootAudioPlugIns
                                                                         : CPresetStore::rootMidiPlugIns);
    } else {
        for (int id : {kPresetLabelId, kPresetComboId, kSaveId, kDeleteId})
            if (QWidget* w = GetDlgItem(this, id)) {
                w->hide();
                w->setEnabled(false);
            }
    }
    if (m_pParams)
        m_pParams->SetOnChange([this] {
            // Loading a preset changes parameters too; without the IsLoading test the preset just
            // chosen would be forgotten at once.
            if (m_pPresets && !m_pPresets->IsLoading())
                m_pPresets->ForgetRememberedPreset();
        });
    // Audition only while nothing plays and when the command can audition.
    if (CGenPropertySheet::IsTransportPlaying() || !m_command.CanAudition()) {
        m_pAudition->hide();
        m_pAudition->setEnabled(false);
    }
    // Must follow the hiding of Audition, since hidden buttons get no place, and precede ShowTab,
    // which needs m_pageRect.
    Layout();
    int start = 0;
    if (m_pPresets) {
        m_pPresets->FindRememberedState();
        m_pPresets->FillList(true);
        start = std::max(0, m_pPresets->GetRememberedPage());
    }
    // The remembered page may not exist this time: a remembered 1 with a single page opens page 0.
    if (start >= GetPageCount())
        start = 0;
    {
        // Signals are blocked so that OnTabChange stays out of it; ShowTab is called directly,
        // which also serves a single page, for which the bar has no tab.
        const QSignalBlocker block(m_pTabs);
        if (m_pTabs->count() > 0)
            m_pTabs->setCurrentIndex(start);
    }
    ShowTab(start);
    if (m_pPresets)
        m_pPresets->RememberPage(start);
    return true;
}

void CPlugInDlg::Layout()
{
    const int b = CInterfaceFont::BaseUnitX(), v = CInterfaceFont::BaseUnitY();
    const int margin = b;
    int y = margin;
    if (m_pPresets) {
        int x = margin;
        for (int id : {kPresetLabelId, kPresetComboId, kSaveId, kDeleteId}) {
            QWidget* w = GetDlgItem(this, id);
            w->move(x, y);
            x += w->width() + (id == kPresetLabelId ? b / 2 : 0);
        }
        y += 2 * v + v / 2;
    }
    QSize pageSize(0, 0);
    for (CPropertyPage* page : m_pages)
        pageSize = pageSize.expandedTo(page->size());
    if (m_pPresets)
        pageSize.setWidth(std::max(pageSize.width(), 39 * b + b / 2 - margin));
    if (m_pTabs->count() > 0) {
        m_pTabs->setGeometry(margin, y, pageSize.width(), m_pTabs->sizeHint().height());
        m_pTabs->show();
        y += m_pTabs->height() + 2;
    } else {
        m_pTabs->hide();
    }
    m_pageRect = QRect(QPoint(margin, y), pageSize);
    // QRect::right() is the last pixel inside, hence the +1: with a margin of 8 and a page 300
    // wide, right() is 307 and the button column starts at 316.
    const int column = m_pageRect.right() + 1 + margin;
    int by = margin;
    int right = column;
    for (int id : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL), static_cast<int>(kAuditionId), static_cast<int>(kHelpId)}) {
        QWidget* btn = GetDlgItem(this, id);
        // A hidden Audition leaves no gap, and Help moves up. isVisible would not do here, as it
        // is false for every child until the dialog itself is shown.
        if (btn->isHidden())
            continue;
        btn->move(column, by);
        by += btn->height() + v / 2;
        right = std::max(right, column + btn->width());
    }
    const int okHeight = GetDlgItem(this, IDOK)->height();
    SetClientSize(right + margin, std::max(m_pageRect.bottom() + 1 + margin, 10 * okHeight));
}

// Swaps the visible page without touching the tab bar, so callers keep the bar in step. A bad
// index leaves the present page as it is.
void CPlugInDlg::ShowTab(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return;
    if (CPropertyPage* old = GetPage(m_current); old && old != page)
        old->hide();
    m_current = index;
    page->setGeometry(m_pageRect);
    page->show();
    page->OnSetActive();
}

void CPlugInDlg::OnTabChange(int index)
{
    if (index == m_current || !GetPage(index))
        return;
    // Leaving the Mixing tab applies its values before the other page shows.
    CPropertyPage* current = GetPage(m_current);
    if (current && !current->OnKillActive()) {
        // The bar has already moved when the page refuses, so its index is set back to m_current,
        // silently, and nothing is remembered.
        const QSignalBlocker block(m_pTabs);
        m_pTabs->setCurrentIndex(m_current);
        return;
    }
    ShowTab(index);
    if (m_pPresets)
        m_pPresets->RememberPage(index);
}

void CPlugInDlg::OnNewPreset()
{
    // The preset changed the plug-in behind the page's back, so its controls are brought up to
    // date.
    if (m_pParams)
        m_pParams->Refresh();
}

void CPlugInDlg::SetAuditionState(bool on)
{
    m_bAuditioning = on;
    // Direct children are enough, since Qt disables what lies inside a disabled widget. The
    // audition button is among them and is enabled again below, or nobody could press Stop.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setEnabled(!on);
    m_pAudition->setText(on ? LoadUiString(kStrStop) : m_auditionText);
    m_pAudition->setEnabled(true);
}

// Entered twice when the user stops: the first call sits in Audition while the second, from the
// click on Stop, halts the transport and clears m_bAuditioning. The first then finds the flag
// cleared and leaves the controls alone.
void CPlugInDlg::OnAudition()
{
    if (m_bAuditioning && CGenPropertySheet::IsTransportPlaying()) {
        CGenPropertySheet::StopTransport();
        SetAuditionState(false);
        return;
    }
    if (CPropertyPage* page = GetPage(m_current); page && !page->OnApply())
        return;
    if (m_pMixing && !m_pMixing->Apply())
        return;
    SetAuditionState(true);
    m_command.mixMode = m_mixing.mixMode.GetValue();
    m_command.returnTrack = m_mixing.returnTrack.m_value;
    m_command.keepOriginal = m_mixing.keepOriginal.m_value != 0;
    // The audition plays while pumping events, so a click on Stop arrives in here again.
    m_command.Audition(m_pDoc);
    // Still set when the audition ended without a click on Stop.
    if (m_bAuditioning)
        SetAuditionState(false);
}

void CPlugInDlg::OnHelp()
{
    const int id = m_command.GetCommandId();
    // The command id is offered to the audio plug-ins first and to the MIDI ones only when those
    // show nothing.
    if (!CAudioPlugInManager::GetInstance().ShowHelp(id))
        CMidiPlugInManager::GetInstance().ShowHelp(id);
}

bool CPlugInDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    switch (id) {
    case kPresetComboId:
    case kSaveId:
    case kDeleteId:
        if (m_pPresets)
            m_pPresets->OnRowCommand(id, code);
        // The row's commands count as handled even without a store; OK and Cancel go on to the
        // base class.
        return true;
    case kAuditionId:
        if (code == BN_CLICKED)
            OnAudition();
        return true;
    case kHelpId:
        if (code == BN_CLICKED)
            OnHelp();
        return true;
    default:
        break;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CPlugInDlg::OnOK()
{
    CPropertyPage* page = GetPage(m_current);
    // A page that refuses its values keeps the dialog open, with the command's mixing values not
    // yet written.
    if (page && !page->OnApply())
        return;
    if (m_pMixing && !m_pMixing->Apply())
        return;
    m_command.mixMode = m_mixing.mixMode.GetValue();
    m_command.returnTrack = m_mixing.returnTrack.m_value;
    m_command.keepOriginal = m_mixing.keepOriginal.m_value != 0;
    CGenDialog::OnOK();
}

void CPlugInDlg::OnCancel()
{
    CGenDialog::OnCancel();
}

bool RunPlugInDialog(CCmdPlugIn& command, CTunemillDoc* doc, QWidget* parent)
{
    CPlugInDlg dlg(doc, command, QString::fromUtf8(command.GetName()), parent);
    return dlg.DoModal() == IDOK;
}
