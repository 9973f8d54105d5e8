// Dialog-base texts.
#include "ui/UiStrings.h"

QString LoadUiString(int id)
{
    switch (id) {
    case kStrStop: return QStringLiteral("Stop");
    case kStrAudition: return QStringLiteral("Audition");
    case kStrSave: return QStringLiteral("Save");
    case kStrDelete: return QStringLiteral("Delete");
    case kStrOverwritePreset: return QStringLiteral("Overwrite existing preset?");
    case kStrEnterValueRange: return QStringLiteral("Please enter a value from %s through %s");
    default: return QString();
    }
}

QString FillPercentS(const QString& format, std::initializer_list<QString> args)
{
    QString out;
    auto it = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s')) {
            if (it != args.end())
                out += *it++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
