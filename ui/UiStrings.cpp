// Dialog-base texts from the program's string table.
#include "ui/UiStrings.h"

#include "QRVUtil/StringDictDict.h"

// Fetches interface texts by number as UTF-8 and fills their placeholders.
QString LoadUiString(int id)
{
    return QString::fromUtf8(GetResString(GetResourceModule(), id));
}

QString FillPercentS(const QString& format, std::initializer_list<QString> args)
{
    QString out;
    auto it = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s')) {
            // A placeholder with no argument left is dropped; surplus arguments are ignored.
            if (it != args.end())
                out += *it++;
            // Steps over the 's' too.
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
