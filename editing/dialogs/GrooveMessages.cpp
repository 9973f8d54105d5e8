/*
 * Shows the groove code's pending error and builds the question asked before a newer file is
 * rewritten.
 */
#include "editing/dialogs/GrooveMessages.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/GroovePattern.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QString>

namespace {

constexpr int kNewerVersion = 16431;

} // namespace

void ReportGrooveError()
{
    // Taking the message also clears it, so one error is not shown twice.
    const std::string text = TakeGrooveErrorMessage();
    if (!text.empty())
        WarningMessageText(QString::fromStdString(text));
}

GrooveConfirmNewer AskBeforeRewritingNewer(QWidget* parent)
{
    // The callback keeps the bare parent pointer, so it must not be called after that widget is
    // gone.
    return [parent](const std::string& path) {
        QString text = QString::fromUtf8(GetResString(GetResourceModule(), kNewerVersion));
        text.replace(QStringLiteral("%s"), QString::fromStdString(path));
        return MessageBoxText(parent, text, QString(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    };
}
