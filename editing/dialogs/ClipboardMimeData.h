// The clipboard song on Qt's drag and drop and clipboard: formats are offered at once and rendered
// only when a target asks (a copy of the current selection first, then the clipboard song in the
// format asked for). Our own MIME types carry the project images; "audio/midi" carries the
// Standard MIDI File so that other programs can take it.
#pragma once

#include <functional>

#include <QMimeData>

class CSeq;

extern const char* const kMimeNative; // "CF_TUNEMILL_40"
extern const char* const kMimeOld;    // "CF_RODOVI", rendered on request, never offered
extern const char* const kMimeSmf;    // "Standard MIDI File"

// The MIME type of a clipboard format number, empty for none of ours.
QString MimeTypeOfFormat(int format);
// The private format of a drag source in this process: its process id in hexadecimal.
QString SourceMimeType();

class CClipboardMimeData : public QMimeData {
public:
    // fill runs before each rendering (the drag source copies its selection into the clipboard
    // song); null renders the clipboard song as it is. sourceView identifies the source view for
    // the private format; 0 offers no private format.
    explicit CClipboardMimeData(std::function<bool()> fill = {}, quint32 sourceView = 0);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::function<bool()> m_fill;
    quint32 m_sourceView;
};

// Whether a drop offers something the clipboard song can take.
bool CanTakeClipboardDrop(const QMimeData* data);
// Loads a drop from elsewhere into the clipboard song: the project image first, the Standard MIDI
// File only when the image is absent. False when neither is offered or the image does not load.
bool LoadClipboardFromDrop(const QMimeData* data, CSeq* active);
