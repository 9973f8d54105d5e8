/*
 * Lets the user pick a picture for the selected widgets, or a colour, through Qt's own dialogs.
 * The picture chooser extends the file dialog with two buttons, reduces the outcome to one choice,
 * and then changes the panel's selection between the making of an undo action and its Complete.
 * The folder it opens in is kept in a file-wide string that the two accessors share. The colour
 * chooser only converts between COLORREF and QColor and leaves the panel alone.
 */
#include "panels/dialogs/WidgetBitmapDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/dialogs/PanelMessageBox.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelUndoHistory.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/SharedBitmap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/Wnd.h"
#include "ui/ScreenColors.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {
constexpr int kStrWidgetBitmapTitle = 29133;
constexpr int kStrWidgetBitmapFilter = 29134;
constexpr int kStrCannotLoadFile = 29003;

std::string g_folder;

// "Bitmap^*.BMP;*.DIB" as a Qt filter; the patterns also in lower case, since names here are
// case-sensitive.
QString BitmapFilter()
{
    // "Bitmap^*.BMP;*.DIB" becomes "Bitmap (*.BMP *.bmp *.DIB *.dib)". A text without ^ gives an
    // empty filter, and a pattern already in lower case is listed once.
    const QStringList parts = PanelResString(kStrWidgetBitmapFilter).split(QLatin1Char('^'));
    if (parts.size() < 2)
        return {};
    QStringList patterns;
    for (const QString& p : parts[1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << p << p.toLower();
    patterns.removeDuplicates();
    return parts[0] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

enum class EChoice { kCancel, kFile, kDefault, kNone };
} // namespace

const std::string& GetWidgetBitmapFolder()
{
    return g_folder;
}

void SetWidgetBitmapFolder(const std::string& folder)
{
    g_folder = folder;
}

void ChoosePanelWidgetBitmap(QWidget* parent, CPanel* panel, CPanelUndoHistory* history, bool foreground)
{
    if (!panel)
        return;
    if (g_folder.empty() && panel->GetHostApp())
        g_folder = panel->GetHostApp()->GetPanelFolder();

    QFileDialog dlg(parent, PanelResString(kStrWidgetBitmapTitle), QString::fromStdString(g_folder), BitmapFilter());
    // Qt's own dialog has a grid layout that the extra rows can join below; a native one would not
    // show them.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setDefaultSuffix(QStringLiteral("dib"));
    // Below the file fields: instead of a file, the kind's own picture or none.
    EChoice choice = EChoice::kCancel;
    auto* line = new QFrame(&dlg);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    auto* text = new QLabel(QStringLiteral("Instead of picking a file, you may choose to use the Default image for this "
                                           "type of widget, or None."),
                            &dlg);
    text->setWordWrap(true);
    auto* def = new QPushButton(QStringLiteral("&Default"), &dlg);
    auto* none = new QPushButton(QStringLiteral("&None"), &dlg);
    SetDlgCtrlID(def, kWidgetBitmapDefaultId);
    SetDlgCtrlID(none, kWidgetBitmapNoneId);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of these instead of the Open button.
    def->setAutoDefault(false);
    none->setAutoDefault(false);
    QObject::connect(def, &QPushButton::clicked, &dlg, [&] {
        // reject() ends exec() just as Cancel does, so choice is set first and tells the three
        // apart.
        choice = EChoice::kDefault;
        dlg.reject();
    });
    QObject::connect(none, &QPushButton::clicked, &dlg, [&] {
        choice = EChoice::kNone;
        dlg.reject();
    });
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
        // At least 3 columns leave the text one column beside the two buttons: with 3, the text
        // takes column 0, Default 1 and None 2.
        const int row = grid->rowCount(), columns = std::max(3, grid->columnCount());
        grid->addWidget(line, row, 0, 1, columns);
        grid->addWidget(text, row + 1, 0, 1, columns - 2);
        grid->addWidget(def, row + 1, columns - 2);
        grid->addWidget(none, row + 1, columns - 1);
    }

    std::string path;
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
        choice = EChoice::kFile;
        path = dlg.selectedFiles().first().toStdString();
    }
    // The next chooser opens where this file was; after anything else, in the panel folder.
    const size_t slash = path.find_last_of('/');
    // This happens before the file is loaded, so a file that fails to load still sets the folder:
    // /a/b/c.dib gives /a/b.
    g_folder = slash == std::string::npos ? std::string() : path.substr(0, slash);

    std::unique_ptr<CPanelUndoAction> action;
    switch (choice) {
    case EChoice::kCancel: return;
    case EChoice::kFile: {
        CSharedBitmap bitmap;
        if (!bitmap.LoadFile(path)) {
            WarningMessageText(PanelResString(kStrCannotLoadFile));
            return;
        }
        action = foreground ? std::unique_ptr<CPanelUndoAction>(new CPanelUndoForegroundBitmap(panel, &bitmap))
                            : std::unique_ptr<CPanelUndoAction>(new CPanelUndoBackgroundBitmap(panel, &bitmap));
        // The first argument is the foreground picture and the third the background; the one not
        // being changed is passed as nullptr.
        panel->SetSelectionLook(foreground ? &bitmap : nullptr, nullptr, foreground ? nullptr : &bitmap, nullptr);
        break;
    }
    case EChoice::kDefault:
        action = foreground ? std::unique_ptr<CPanelUndoAction>(new CPanelUndoForegroundBitmap(panel, nullptr))
                            : std::unique_ptr<CPanelUndoAction>(new CPanelUndoBackgroundBitmap(panel, nullptr));
        // nullptr already stands for the picture not being changed in SetSelectionLook, so going
        // back to the default needs calls of its own.
        if (foreground)
            panel->ResetForegroundBitmap(nullptr);
        else
            panel->ResetBackgroundBitmap(nullptr);
        break;
    case EChoice::kNone: {
        // None is a real, empty bitmap, which keeps it apart from the nullptr of Default.
        const CSharedBitmap& empty = CSharedBitmap::GetEmptyDefault();
        action = foreground ? std::unique_ptr<CPanelUndoAction>(new CPanelUndoForegroundBitmap(panel, &empty))
                            : std::unique_ptr<CPanelUndoAction>(new CPanelUndoBackgroundBitmap(panel, &empty));
        panel->SetSelectionLook(foreground ? &empty : nullptr, nullptr, foreground ? nullptr : &empty, nullptr);
        break;
    }
    }
    panel->SetModified();
    // Complete comes after the change and before the push. Without a history the action is dropped
    // on return and the change stays.
    action->Complete();
    if (history)
        history->Push(std::move(action));
}

bool ChoosePanelWidgetColor(QWidget* parent, uint32_t* color)
{
    if (!color)
        return false;
    QColorDialog dlg(parent);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    // The program's custom colours, for this call only.
    COLORREF custom[16] = {};
    LoadCustomColors(custom, 16);
    // COLORREF holds red in the low byte: 0x00FF8040 is red 0x40, green 0x80, blue 0xFF.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, QColor(int(custom[i] & 0xFF), int(custom[i] >> 8 & 0xFF), int(custom[i] >> 16 & 0xFF)));
    dlg.setCurrentColor(QColor(int(*color & 0xFF), int(*color >> 8 & 0xFF), int(*color >> 16 & 0xFF)));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QColor c = dlg.currentColor();
    *color = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    return true;
}
