// Define Groove: stores a pattern with the page's settings under a name in a groove file of the
// groove folder, in either format, and deletes patterns from a file.
#pragma once

#include <string>

#include "editing/GroovePattern.h"
#include "ui/GenDialog.h"
#include "props/PropBool.h"

class QComboBox;

class CGrooveDefineDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 248;
    enum EIds {
        kFileId = 1253, kFormatId = 1254, kPatternId = 1255, kDeleteId = 1184, kSourceId = 1045,
        kPointsId = 1251, kBeatsId = 1187, kPpqId = 1252, kFolderId = 1696
    };

    // source: the text of the chosen file entry; the names start as the chosen ones.
    CGrooveDefineDlg(GroovePattern& pattern, const QString& source, const std::string& file,
                     const std::string& name, QWidget* parent);

    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetPatternName() const { return m_patternName; }
    bool IsCurrentFormat() const { return m_format.m_value != 0; }
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    // The path the file combo names; empty when the name cannot be a file of the groove folder.
    std::string CurrentPath() const;
    // The format box shows an existing file's format and is locked; free for a new file.
    void UpdateState();
    // Deletes the named pattern after asking; true when it was removed.
    bool DeleteNamed();
    // OK's checks (the legacy format's limits, replacing a pattern of that name); then the typed
    // names become the chosen ones. False keeps the dialog open.
    bool Accept();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillPatterns();

    GroovePattern& m_patternRef;
    QString m_source;
    std::string m_fileName;
    std::string m_patternName;
    CPropBool m_format{1};
    QComboBox* m_file = nullptr;
    QComboBox* m_pattern = nullptr;
};
