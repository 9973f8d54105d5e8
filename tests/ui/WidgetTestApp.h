// The widget tests' common set-up: one QApplication (offscreen without a display) and a folder
// under the build tree for the pictures they render.
#pragma once

#include "platform/ui/UiApp.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QString>

inline void EnsureTestApp()
{
    CUiApp::Ensure();
}

inline QString TestOutputPath(const QString& fileName)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/ui");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}
