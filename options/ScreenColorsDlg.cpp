/*
 * Edits the shared table of screen colours in place, so the views can show a change while the
 * dialog is still open. Each entry holds either a fixed colour or a system colour code in its top
 * four bits; the radio buttons, the colour chooser and Defaults write entries, ShowEntry shows the
 * selected one, and ApplyScreenColors tells the views. ShowScreenColorsDlg takes a copy of the
 * table first and puts it back unless OK ended the dialog. The wallpaper goes its own way: it is
 * applied and stored at each choice, outside that copy.
 */
#include "options/ScreenColorsDlg.h"

#include "document/TunemillDoc.h"
#include "options/OptionsHost.h"
#include "platform/ui/Wnd.h"
#include "settings/RegKey.h"
#include "ui/ColorSwatch.h"
#include "ui/ScreenColors.h"
#include "ui/UiStrings.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <vector>

namespace {

constexpr int kHintBackgrounds = 23;
const char* const kNoWallpaper = "-none-";
const char* const kScreenTexts[7] = {"&Window Background", "Window Te&xt", "Button &Face", "&Button Text",
                                     "Button &Highlight", "Button Shad&ow", "Use Specific &Color"};

CScreenColorsDlg::FilePicker g_wallpaperPicker;
// The folder the wallpaper chooser starts in, kept for the run; the pictures folder at first.
QString g_wallpaperFolder;

// Does nothing when the control is missing or is no button, since the cast then gives null.
void Check(QWidget* dlg, int id)
{
    if (auto* b = dynamic_cast<QAbstractButton*>(GetDlgItem(dlg, id)))
        b->setChecked(true);
}

// Picks a picture file and applies it; false when none was chosen.
bool ChooseWallpaperFile(QWidget* owner)
{
    const QString folder = g_wallpaperFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                               : g_wallpaperFolder;
    const QString title = LoadUiString(17154);
    std::string chosen;
    // An installed picker replaces the file dialog entirely; its empty answer takes the same path
    // as a cancelled dialog.
    if (g_wallpaperPicker) {
        chosen = g_wallpaperPicker(owner, title, folder);
    } else {
        QFileDialog dlg(owner, title, folder);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilter(QStringLiteral("Pictures (*.bmp *.dib *.png *.jpg *.jpeg)"));
        dlg.setDefaultSuffix(QStringLiteral("bmp"));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            chosen = dlg.selectedFiles().first().toStdString();
    }
    // After a cancelled choice the next one starts in the pictures folder again.
    g_wallpaperFolder = chosen.empty() ? QString() : QFileInfo(QString::fromStdString(chosen)).absolutePath();
    if (chosen.empty())
        return false;
    SetWallpaperChoice(CScreenColorsDlg::kWallpaperCustom, chosen);
    return true;
}

}  // namespace

void ApplyScreenColors()
{
    // The pens come first, so that views repainting after the notice find pens in the new colours.
    RecreateScreenPens();
    NotifyAllSongDocuments(kHintBackgrounds, -1);
}

int GetWallpaperMode()
{
    const std::string setting = CRegKey().GetStringEx("Wallpaper", "");
    if (setting.empty())
        return CScreenColorsDlg::kWallpaperDefault;
    // Text other than the marker counts as a picture path; whether the file still exists is not
    // checked here.
    return setting == kNoWallpaper ? CScreenColorsDlg::kWallpaperNone : CScreenColorsDlg::kWallpaperCustom;
}

// The path is stored only for the custom mode; the other two modes write their own marker, so
// callers may pass an empty one.
void SetWallpaperChoice(int mode, const std::string& path)
{
    IOptionsHost::Get().ApplyWallpaper(mode, path);
    CRegKey key(nullptr, CRegKeyBase::modeCreate);
    key.SetString("Wallpaper", mode == CScreenColorsDlg::kWallpaperDefault ? ""
                               : mode == CScreenColorsDlg::kWallpaperNone  ? kNoWallpaper
                                                                           : path.c_str());
}

void CScreenColorsDlg::SetWallpaperPicker(FilePicker picker)
{
    g_wallpaperPicker = std::move(picker);
}

CScreenColorsDlg::CScreenColorsDlg(QWidget* parent) : CGenDialog(kTemplateId, parent), m_save(GetSaveScreenColors())
{
    setWindowTitle(QStringLiteral("Colors"));
    m_list = new QListWidget(this);
    m_list->setGeometry(10, 10, 220, 250);
    ::SetDlgCtrlID(m_list, kListId);
    QObject::connect(m_list, &QListWidget::currentRowChanged, this, [this] { ShowEntry(true); });
    // A double click closes the dialog as OK would.
    QObject::connect(m_list, &QListWidget::itemDoubleClicked, this,
                     [this] { QTimer::singleShot(0, this, [this] { OnCommand(IDOK, BN_CLICKED, nullptr); }); });
    // Seven buttons with consecutive ids, 1576 to 1582, the last being kSpecificId. OnCommand and
    // ShowEntry compute with these ids, so the order of the texts must match the colour codes. The
    // rows are 22 apart: the last spans 142 to 162, just above the swatch at 166.
    for (int i = 0; i < 7; ++i)
        AddRadio(kFirstScreenId + i, QString::fromLatin1(kScreenTexts[i]), CRect(242, 10 + i * 22, 430, 30 + i * 22), i == 0);
    m_swatch = new CColorSwatch(this);
    m_swatch->setGeometry(260, 166, 60, 26);
    ::SetDlgCtrlID(m_swatch, kSwatchId);
    AddButton(kChooseColorId, QStringLiteral("Choose Co&lor"), CRect(330, 166, 430, 190));
    AddButton(kDefaultsId, QStringLiteral("&Defaults"), CRect(330, 198, 430, 222));
    AddCheckBox(kSaveId, QStringLiteral("Sa&ve Changes for Next Session"), CRect(10, 268, 300, 288));
    AddStatic(-1, QStringLiteral("Wallpaper"), CRect(10, 296, 200, 312));
    AddRadio(kDefaultWallpaperId, QStringLiteral("D&efault"), CRect(18, 316, 110, 336), true);
    AddRadio(kNoWallpaperId, QStringLiteral("&None"), CRect(112, 316, 200, 336), false);
    AddRadio(kCustomWallpaperId, QStringLiteral("Custo&m..."), CRect(202, 316, 300, 336), false);
    AddButton(kCustomWallpaperCmd, QStringLiteral("..."), CRect(302, 316, 330, 336))->hide();
    AddButton(IDOK, QStringLiteral("OK"), CRect(442, 10, 532, 33), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(442, 41, 532, 64));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(442, 72, 532, 95));
    SetClientSize(542, 346);
    // Loaded before the binding, so the wallpaper buttons are tied to the stored mode and not to
    // the property's initial 0.
    m_wallpaper.m_int.m_value = GetWallpaperMode();
    BindProperty(kSaveId, &m_save);
    BindProperty(kFirstScreenId, &m_screen);
    BindProperty(kDefaultWallpaperId, &m_wallpaper);
    // Single shot: SchedulePreview restarts it at each change, so a drag through many colours
    // costs one repaint of the views, 500 ms after the last change.
    m_preview = new QTimer(this);
    m_preview->setSingleShot(true);
    m_preview->setInterval(500);
    QObject::connect(m_preview, &QTimer::timeout, this, [this] {
        update();
        ApplyScreenColors();
    });
}

bool CScreenColorsDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    {
        // Filling the list and selecting a row would fire currentRowChanged and run ShowEntry on a
        // half-built list; with the signals blocked, the one call below does it.
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        for (int i = 0; i < kScreenColorCount; ++i)
            m_list->addItem(GetScreenColorName(i));
        m_list->setCurrentRow(0);
    }
    ShowEntry(true);
    return true;
}

void CScreenColorsDlg::ShowEntry(bool redraw)
{
    // The row is -1 when nothing is selected, and the table must not be indexed with it.
    const int index = m_list->currentRow();
    if (index < 0)
        return;
    const uint32_t value = GetScreenColorValue(index);
    // A system code from 1 to 6 sits in the top four bits. 0x30000000 gives 3, so 1576 + 3 - 1 =
    // 1578, "Button Face"; a fixed colour checks the last button.
    Check(this, IsSysColorCode(value) ? kFirstScreenId + static_cast<int>(value >> 28) - 1 : kSpecificId);
    // The swatch needs the colour to paint, which for a system code differs from the raw entry.
    m_swatch->SetColor(GetScreenColor(index));
    if (redraw)
        m_swatch->update();
}

void CScreenColorsDlg::OnFollowChoice(int id)
{
    const int index = m_list->currentRow();
    if (index < 0)
        return;
    // Switching to a specific colour freezes what the entry shows at the moment, so nothing
    // changes on screen until another colour is chosen. The other buttons store their code: 1578
    // becomes 3 << 28, the reverse of ShowEntry.
    if (id == kSpecificId)
        SetScreenColorValue(index, GetScreenColor(index));
    else
        SetScreenColorValue(index, static_cast<uint32_t>(id - kFirstScreenId + 1) << 28);
    ShowEntry(true);
    ApplyScreenColors();
}

void CScreenColorsDlg::SchedulePreview()
{
    m_preview->start();
}

void CScreenColorsDlg::OnChooseColor()
{
    const int index = m_list->currentRow();
    if (index < 0)
        return;
    // The raw entry is kept, not the colour it shows, so that cancelling also brings back a system
    // colour code.
    const uint32_t before = GetScreenColorValue(index);
    COLORREF custom[16];
    LoadCustomColors(custom, sizeof custom);
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ToQColor(custom[i]));
    QColorDialog chooser(ToQColor(GetScreenColor(index)), this);
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    // Every change in the chooser shows in the views half a second after the last one.
    QObject::connect(&chooser, &QColorDialog::currentColorChanged, this, [this, index](const QColor& c) {
        // An invalid QColor holds no colour to store, so the entry stays as it is.
        if (!c.isValid())
            return;
        // The table changes at once but the views hear of it from the timer. ShowEntry(false)
        // leaves out the swatch's own repaint, as the timer repaints the dialog too.
        SetScreenColorValue(index, FromQColor(c));
        ShowEntry(false);
        SchedulePreview();
    });
    if (chooser.exec() == QDialog::Accepted) {
        // Matters when the chooser is accepted without a change: an entry that followed a system
        // colour becomes a fixed one.
        SetScreenColorValue(index, FromQColor(chooser.selectedColor()));
        ShowEntry(false);
    } else {
        SetScreenColorValue(index, before);
        // Runs at once, because a preview may already have painted the views in the rejected
        // colour.
        ApplyScreenColors();
    }
    // The custom colours are kept even after Cancel; only the entry itself is put back.
    for (int i = 0; i < 16; ++i)
        custom[i] = FromQColor(QColorDialog::customColor(i));
    SaveCustomColors(custom, sizeof custom);
    m_swatch->SetColor(GetScreenColor(index));
    m_swatch->update();
}

void CScreenColorsDlg::OnDefaults()
{
    for (int i = 0; i < kScreenColorCount; ++i)
        SetScreenColorValue(i, GetDefaultScreenColor(i));
    ShowEntry(true);
    ApplyScreenColors();
}

void CScreenColorsDlg::OnWallpaper(int id)
{
    SetWallpaperChoice(id == kDefaultWallpaperId ? kWallpaperDefault : kWallpaperNone, {});
    // The wallpaper is already stored and Cancel cannot take it back, so the button gets another
    // caption.
    if (auto* cancel = dynamic_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)))
        cancel->setText(LoadUiString(16581));
}

void CScreenColorsDlg::OnCustomWallpaper()
{
    // The chooser runs its own event loop, in which a second click or a posted call can arrive
    // here; the counter keeps a second chooser from opening on top of the first.
    if (m_customRunning > 0)
        return;
    ++m_customRunning;
    if (ChooseWallpaperFile(this)) {
        Check(this, kCustomWallpaperId);
        if (auto* cancel = dynamic_cast<QPushButton*>(GetDlgItem(this, IDCANCEL)))
            cancel->setText(LoadUiString(16581));
    } else {
        // The click has already moved the mark to Custom, so the button of the mode still stored
        // is checked again and given the focus.
        const int mode = GetWallpaperMode();
        const int id = mode == kWallpaperNone ? kNoWallpaperId : mode == kWallpaperCustom ? kCustomWallpaperId : kDefaultWallpaperId;
        Check(this, id);
        if (QWidget* w = GetDlgItem(this, id))
            w->setFocus();
    }
    --m_customRunning;
}

bool CScreenColorsDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (code == BN_CLICKED) {
        if (id >= kFirstScreenId && id <= kSpecificId) {
            OnFollowChoice(id);
            return true;
        }
        switch (id) {
        case kChooseColorId:
            OnChooseColor();
            return true;
        case kDefaultsId:
            OnDefaults();
            return true;
        case kDefaultWallpaperId:
        case kNoWallpaperId:
            OnWallpaper(id);
            return true;
        case kCustomWallpaperId:
            // Posted, so that the radio button's click is finished before the modal chooser
            // starts.
            QTimer::singleShot(0, this, [this] { OnCustomWallpaper(); });
            return true;
        case kCustomWallpaperCmd:
            OnCustomWallpaper();
            return true;
        default:
            break;
        }
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CScreenColorsDlg::OnOK()
{
    // A failed exchange keeps the dialog open with nothing saved.
    if (!UpdateData(true))
        return;
    // The switch itself is stored either way, while the colours are saved only when it is on.
    // Without it they still hold for this run, since the table already has them.
    SetSaveScreenColors(m_save.m_value != 0);
    if (m_save.m_value)
        SaveScreenColors();
    EndDialog(IDOK);
}

void ShowScreenColorsDlg(QWidget* parent)
{
    // Copied before the dialog exists and as raw entries, so system colour codes come back as
    // codes.
    std::vector<uint32_t> saved(kScreenColorCount);
    for (int i = 0; i < kScreenColorCount; ++i)
        saved[i] = GetScreenColorValue(i);
    CScreenColorsDlg dlg(parent);
    if (dlg.DoModal() != IDOK) {
        for (int i = 0; i < kScreenColorCount; ++i)
            SetScreenColorValue(i, saved[i]);
        ApplyScreenColors();
    }
}
