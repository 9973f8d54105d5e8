// The program's icon, drawn in code (our own picture).
#pragma once

#include <QIcon>

const QIcon& AppIcon();
