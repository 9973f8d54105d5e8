// The system clipboard for panel images.
#include "panels/ui/PanelClipboardQt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

const char* const kMimePanelImage = "application/x-tunemill-cf-tunemillpanelcraft";

namespace {

QClipboard* Clipboard()
{
    // QGuiApplication::clipboard needs a GUI application. With a plain QCoreApplication, or none,
    // the cast gives null and the callers answer false.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

bool CQtPanelClipboard::HasPanelImage()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(QLatin1String(kMimePanelImage));
}

bool CQtPanelClipboard::SetPanelImage(const std::vector<uint8_t>& image)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return false;
    // The clipboard takes ownership in setMimeData, so this object must not be deleted here.
    auto* data = new QMimeData;
    data->setData(QLatin1String(kMimePanelImage),
                  QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));
    clipboard->setMimeData(data);
    return true;
}

bool CQtPanelClipboard::GetPanelImage(std::vector<uint8_t>& image)
{
    // This check also proves that the clipboard and its data are not null, which the chained call
    // below relies on. On failure image keeps its old contents.
    if (!HasPanelImage())
        return false;
    const QByteArray bytes = Clipboard()->mimeData()->data(QLatin1String(kMimePanelImage));
    image.assign(bytes.begin(), bytes.end());
    return true;
}
