/*
 * Builds a tool's arguments and starts its program. Run has args split first, and only then does
 * Substitute fill in each piece, so blanks or quotes in a path cannot split an argument. The
 * program starts in WorkingDirectory and runs on by itself.
 */
#include "app/GenericTool.h"

#include <QProcess>

namespace {

QString Substitute(const QString& arg, const QString& path, const QString& fileBase)
{
    QString out;
    for (int i = 0; i < arg.size(); ++i) {
        if (arg[i] != '$' || i + 1 >= arg.size() || arg[i + 1] != '(') {
            out += arg[i];
            continue;
        }
        const int close = arg.indexOf(')', i + 2);
        // Without ")" the rest of the argument is the name: "$(FILE" still puts in the path, and
        // the loop ends below.
        const QString name = arg.mid(i + 2, close < 0 ? -1 : close - i - 2);
        if (name.compare(QStringLiteral("FILEBASE"), Qt::CaseInsensitive) == 0)
            out += fileBase;
        else if (name.compare(QStringLiteral("FILE"), Qt::CaseInsensitive) == 0)
            out += path;
        if (close < 0)
            break;
        i = close;
    }
    return out;
}

} // namespace

QStringList CGenericTool::Arguments(const QString& path, const QString& fileBase) const
{
    QStringList out;
    for (const QString& arg : QProcess::splitCommand(args))
        out << Substitute(arg, path, fileBase);
    return out;
}

QString CGenericTool::WorkingDirectory() const
{
    if (!currentDirectory.isEmpty())
        return currentDirectory;
    // Takes either separator: "C:\T\a.exe" gives "C:\T", and a bare program name gives an empty
    // folder.
    const int cut = std::max(exePath.lastIndexOf('/'), exePath.lastIndexOf('\\'));
    return cut < 0 ? QString() : exePath.left(cut);
}

bool CGenericTool::Run(const QString& path, const QString& fileBase) const
{
    return QProcess::startDetached(exePath, Arguments(path, fileBase), WorkingDirectory());
}
