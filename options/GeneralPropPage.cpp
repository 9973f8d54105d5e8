/*
 * Lays out the general switches and number fields from top to bottom and binds each to a public
 * property. The code that runs the page fills those properties, and m_singleDocSuspended, before
 * it is shown and reads them after it closes; the page itself applies no setting.
 */
#include "options/GeneralPropPage.h"

#include "platform/ui/Window.h"
#include "platform/ui/Wnd.h"

CGeneralPropPage::CGeneralPropPage() : CGenPropertyPage(kTemplateId, QStringLiteral("General"))
{
    // Array order is the order on screen. The ids don't follow it, so each box is bound by its id
    // further down and rows can be moved freely.
    const struct { int id; const char* text; } boxes[] = {
        {kToolTipsId, "Show &Tooltips"},
        {kStatusBarId, "Show &Status Bar"},
        {kActivityId, "Show &MIDI Activity on Windows Taskbar"},
        {kSmpteId, "Displa&y All Times as SMPTE"},
        {kGradientId, "Display &Gradient Backgrounds"},
        {kAskSysxId, "As&k Before Sending System Exclusive (When Opening Projects)"},
        {kSingleDocId, "Allow Only One Open &Project at a Time"}};
    int y = 8;
    for (const auto& b : boxes) {
        AddCheckBox(b.id, QString::fromLatin1(b.text), CRect(10, y, 440, y + 18));
        y += 21;
    }
    // Seven boxes 21 apart, starting at 8, end at 155, so the auto-save row starts at 161. The
    // next rows follow at 191 and 221, and the client height comes to 253.
    y += 6;
    AddStatic(-1, QStringLiteral("&Auto-save Every"), CRect(10, y + 2, 120, y + 20));
    AddEdit(kAutoSaveMinutesId, CRect(122, y, 182, y + 22));
    AddStatic(-1, QStringLiteral("Minutes or"), CRect(188, y + 2, 260, y + 20));
    AddEdit(kAutoSaveChangesId, CRect(262, y, 322, y + 22));
    AddStatic(-1, QStringLiteral("Changes."), CRect(328, y + 2, 440, y + 20));
    y += 30;
    AddStatic(-1, QStringLiteral("&Base Octave for Pitches:"), CRect(10, y + 2, 180, y + 20));
    AddEdit(kBaseOctaveId, CRect(182, y, 242, y + 22));
    y += 30;
    AddStatic(-1, QStringLiteral("Audition Commands for"), CRect(10, y + 2, 180, y + 20));
    AddEdit(kAuditionId, CRect(182, y, 242, y + 22));
    AddStatic(-1, QStringLiteral("Seconds."), CRect(248, y + 2, 440, y + 20));
    SetClientSize(450, y + 32);
    BindProperty(kToolTipsId, &m_toolTips);
    BindProperty(kStatusBarId, &m_statusBar);
    BindProperty(kActivityId, &m_activity);
    BindProperty(kSmpteId, &m_smpte);
    BindProperty(kGradientId, &m_gradient);
    BindProperty(kAskSysxId, &m_askSysx);
    BindProperty(kSingleDocId, &m_singleDoc);
    BindProperty(kAutoSaveMinutesId, &m_autoSaveMinutes);
    BindProperty(kAutoSaveChangesId, &m_autoSaveChanges);
    BindProperty(kBaseOctaveId, &m_baseOctave);
    BindProperty(kAuditionId, &m_audition);
}

// Greys what can't be changed at the moment, after the base class has done its own setup. The
// suspended flag is read only here, so setting it later has no effect on an open page. A greyed
// box stays bound to its property.
bool CGeneralPropPage::OnInitDialog()
{
    CGenPropertyPage::OnInitDialog();
    // Gradients need a display of at least 256 colours; the box keeps its value while greyed.
    if (QWidget* w = GetDlgItem(this, kGradientId))
        w->setEnabled(HasAtLeast256Colors());
    if (QWidget* w = GetDlgItem(this, kSingleDocId))
        w->setEnabled(!m_singleDocSuspended);
    return true;
}
