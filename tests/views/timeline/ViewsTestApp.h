// The widget tests' set-up: one QApplication (offscreen without a display) and the folder under
// the build tree for the pictures they take.
#pragma once

#include "platform/ui/UiApp.h"
#include "support/MouseInput.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>

inline void EnsureViewsTestApp()
{
    CUiApp::Ensure();
}

inline QString ViewsOutputPath(const QString& fileName)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/views");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}
