// Texts of the dialog bases from the program's string table, and "%s" filling for them.
#pragma once

#include <QString>
#include <initializer_list>

enum EUiStringId {
    kStrStop = 17185,
    kStrAudition = 17186,
    kStrSave = 17187,
    kStrDelete = 17188,
    kStrOverwritePreset = 17189,
    kStrEnterValueRange = 61483,
};

QString LoadUiString(int id);
// Replaces each "%s" in turn with the next argument.
QString FillPercentS(const QString& format, std::initializer_list<QString> args);
