// A RealAudio encoding job: a wave file into one RealAudio file, or one file per chosen format in
// a folder, through the outside encoder library. Its two-page settings sheet collects the title,
// author, copyright, the two encoder options and the formats (connection speeds, each with its
// variant). Without an encoder library the sheet still runs and Encode answers 2 with a message
// that says why, writing nothing.
#pragma once

#include "app/RealAudioEncoder.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class QWidget;

class CRealAudioExport {
public:
    // The formats in the order of their check boxes on the Formats page.
    enum EFormat { k144Music, k288Music, k56kMusic, kIsdn, kDualIsdn, k144Voice, k288Voice, kFormatCount };
    enum EResult { encodeDone = 0, encodeCancelled = 1, encodeRefused = 2 };

    // encoderPath: the setting's library path (empty when none is set).
    CRealAudioExport(const std::string& source, const std::string& destination, const std::string& encoderPath);
    ~CRealAudioExport();

    // The sheet, modal over parent: IDOK or IDCANCEL.
    int RunSettings(QWidget* parent);
    // 2 when the encoder library is missing or no format is chosen (GetMessage says which), 1
    // when the user cancelled, 0 when every chosen format was encoded.
    int Encode(QWidget* mainWindow);
    const std::string& GetMessage() const { return m_message; }
    bool HasEncoder() const { return m_encoder->IsLoaded(); }

    // The encoder's code of a format with a variant.
    static int32_t FormatCode(int format, int variant);
    // The request DoEncode gets for one format.
    SRealAudioRequest BuildRequest(const std::string& output, int32_t code) const;

    std::string m_source;
    std::string m_destination;
    std::string m_title, m_author, m_copyright;
    bool m_perfectPlay = false;
    bool m_selectiveRecord = false;
    std::array<bool, kFormatCount> m_chosen{false, true, false, false, false, false, false};
    // Each format's radio button, counted from its first.
    std::array<int, kFormatCount> m_variant{0, 3, 1, 1, 1, 0, 0};
    // With a mono source only the mono variants are offered.
    bool m_monoSource = false;

private:
    std::unique_ptr<CRealAudioEncoderDll> m_encoder;
    std::string m_message;
};

// Whether an export's path names a RealMedia file or metafile (".rm" or ".rts", in any case).
bool IsRealMediaPath(const std::string& path);

// The RealMedia leg of an audio export to destination: the settings sheet, then the encoding of
// the wave that writeWave makes in a temporary file, which is asked for only when an encoder
// library is loaded and is removed afterwards. A refusal's message is shown as a warning. Answers
// Encode's result, or -1 when the sheet was cancelled or the wave could not be made.
int ExportRealAudio(QWidget* parent, const std::string& destination, const std::string& encoderPath,
                    const std::function<bool(const std::string& wavePath)>& writeWave);
