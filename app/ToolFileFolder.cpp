#include "app/ToolFileFolder.h"

#include "platform/profile/PrivateProfile.h"

#include <QByteArray>
#include <QDir>

#include <cstdlib>
#include <string>

namespace {

struct SToolFolder {
    QString path;
    bool ours = false;  // made for this run: removed at the end
};

SToolFolder& Folder()
{
    static SToolFolder folder;
    return folder;
}

QString WithoutTrailingSlash(QString path)
{
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

}  // namespace

bool EnsureToolFileFolder()
{
    SToolFolder& folder = Folder();
    if (!folder.path.isEmpty())
        return true;
    // The settings file as the application reads it ("WINTUNE" of its own "TUNEMILL.INI").
    const std::string configured = GetPrivateProfileString(
        "WINTUNE", "ToolTempFileDir", "", ResolveProfileWritePath("TUNEMILL.INI").c_str());
    if (!configured.empty()) {
        const QString path = WithoutTrailingSlash(QString::fromStdString(configured));
        if (!QDir().mkpath(path))
            return false;
        folder.path = path;
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    QString base = runtime && *runtime && QDir(QString::fromLocal8Bit(runtime)).exists() ? QString::fromLocal8Bit(runtime)
                                                                                       : QDir::tempPath();
    // mkdtemp makes a new folder with mode 0700 under a name nobody could have taken.
    QByteArray pattern = QFile::encodeName(WithoutTrailingSlash(base) + QStringLiteral("/hearthdesk-tools-XXXXXX"));
    if (!mkdtemp(pattern.data()))
        return false;
    folder.path = QFile::decodeName(pattern);
    folder.ours = true;
    return true;
}

const QString& GetToolFileFolder()
{
    return Folder().path;
}

void ResetToolFileFolder()
{
    SToolFolder& folder = Folder();
    if (folder.ours)
        QDir().rmdir(folder.path);  // only when empty: a file still there belongs to a running edit
    folder = SToolFolder();
}
