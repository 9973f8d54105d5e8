/*
 * Translates between MIME types and clipboard format numbers, and carries the clipboard song
 * through Qt as a source and as a target. As a source, retrieveData refreshes the song through
 * m_fill and renders it into a memory file only when data is asked for. As a target,
 * LoadClipboardFromDrop wraps the received bytes in a memory file and loads them into the same
 * shared song.
 */
#include "editing/dialogs/ClipboardMimeData.h"

#include <unistd.h>

#include "editing/ClipboardSong.h"
#include "platform/sys/File.h"

const char* const kMimeNative = "application/x-tunemill-cf-tunemill-40";
const char* const kMimeOld = "application/x-tunemill-cf-rodovi";
const char* const kMimeSmf = "audio/midi";

namespace {

int FormatOfMimeType(const QString& mimeType)
{
    // Zero means the format numbers are not registered yet; comparing before that would make the
    // formats indistinguishable from "none".
    if (g_cfNative == 0)
        RegisterClipboardFormats();
    if (mimeType == QLatin1String(kMimeNative))
        return g_cfNative;
    if (mimeType == QLatin1String(kMimeOld))
        return g_cfOld;
    if (mimeType == QLatin1String(kMimeSmf))
        return g_cfSmf;
    return 0;
}

} // namespace

QString MimeTypeOfFormat(int format)
{
    if (g_cfNative == 0)
        RegisterClipboardFormats();
    if (format == 0)
        return {};
    if (format == g_cfNative)
        return QLatin1String(kMimeNative);
    if (format == g_cfOld)
        return QLatin1String(kMimeOld);
    if (format == g_cfSmf)
        return QLatin1String(kMimeSmf);
    return {};
}

QString SourceMimeType()
{
    // "Tunemill 7.0 ClipsView ProcessID=%x" as a MIME type.
    return QStringLiteral("application/x-tunemill-clipsview-processid-%1").arg(static_cast<uint>(getpid()), 0, 16);
}

CClipboardMimeData::CClipboardMimeData(std::function<bool()> fill, quint32 sourceView)
    : m_fill(std::move(fill)), m_sourceView(sourceView)
{
}

QStringList CClipboardMimeData::formats() const
{
    QStringList list;
    if (m_sourceView)
        list << SourceMimeType();
    list << QLatin1String(kMimeNative) << QLatin1String(kMimeSmf);
    return list;
}

bool CClipboardMimeData::hasFormat(const QString& mimeType) const
{
    // Answers from the offered list, so the old format is denied here although retrieveData can
    // render it.
    return formats().contains(mimeType);
}

QVariant CClipboardMimeData::retrieveData(const QString& mimeType, QMetaType /*type*/) const
{
    if (m_sourceView && mimeType == SourceMimeType()) {
        QByteArray id(4, 0);
        // Lowest byte first, whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            id[i] = static_cast<char>(m_sourceView >> (8 * i));
        return id;
    }
    int format = FormatOfMimeType(mimeType);
    if (!format)
        return {};
    // The old format skips the refill and renders the song as it stands. For the others a failed
    // fill yields no data rather than stale contents.
    if (m_fill && format != g_cfOld && !m_fill())
        return {};
    CMemFile file;
    try {
        if (!CClipboardSong::Get().Render(format, file))
            return {};
    } catch (...) {
        // An exception while rendering becomes an empty result, so it does not travel up through
        // Qt's code.
        return {};
    }
    const std::vector<uint8_t>& bytes = file.Data();
    // This QByteArray constructor copies the bytes, which matters because the memory file is gone
    // after the return.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

bool CanTakeClipboardDrop(const QMimeData* data)
{
    if (!data)
        return false;
    // Only the prefix is compared, so a source view in any process matches.
    for (const QString& f : data->formats())
        if (f.startsWith(QLatin1String("application/x-tunemill-clipsview-processid-")))
            return true;
    return data->hasFormat(QLatin1String(kMimeNative)) || data->hasFormat(QLatin1String(kMimeSmf));
}

bool LoadClipboardFromDrop(const QMimeData* data, CSeq* active)
{
    if (!data)
        return false;
    QByteArray bytes;
    // The choice depends on which type is offered, not on its content: an empty project image
    // fails below without trying the MIDI data.
    if (data->hasFormat(QLatin1String(kMimeNative)))
        bytes = data->data(QLatin1String(kMimeNative));
    else if (data->hasFormat(QLatin1String(kMimeSmf)))
        bytes = data->data(QLatin1String(kMimeSmf));
    else
        return false;
    if (bytes.isEmpty())
        return false;
    CMemFile file;
    file.Write(bytes.constData(), static_cast<uint32_t>(bytes.size()));
    // Writing left the position at the end; loading has to read from the start.
    file.SeekToBegin();
    return CClipboardSong::Get().LoadFromFile(file, active);
}
