// An outside program of the Tools menu: started with an argument template in which "$(FILE)"
// stands for the active song's path and "$(FILEBASE)" for its file name without the folder; or a
// wave editor, started on a wave file of each selected audio clip (OutsideWaveEdit.h).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class CGenericTool {
public:
    enum EType { kGeneric, kWaveEditor };
    EType type = kGeneric;
    // Wave editors: "TOOL0001.wav" names rather than the clip's, and a "/REGION:start,length" argument.
    bool shortNames = false;
    bool region = false;
    QString menuText;
    QString exePath;
    QString currentDirectory; // empty: the program's own folder
    QString helpFilePath;
    int32_t helpTopic = -1;
    QString statusBarText;
    QString args;

    // The arguments for a song at path (empty when it has none) named fileBase. The template is
    // split into arguments before anything is put in, so a path with blanks stays one argument;
    // an unknown "$(NAME)" puts in nothing, and one without its ")" ends the argument.
    QStringList Arguments(const QString& path, const QString& fileBase) const;
    QString WorkingDirectory() const;
    // Starts the program apart from this one; false when it could not be started.
    bool Run(const QString& path, const QString& fileBase) const;
};
