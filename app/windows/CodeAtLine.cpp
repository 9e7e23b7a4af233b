/*
 * Matches a shown line to a code by its lines first, then by name, and joins a code's lines for
 * the clipboard.
 */
#include "app/windows/CodeAtLine.h"

#include <QStringList>

const TCode* CodeAtLine(const std::vector<TCode>& Codes, const QString& Line) {
    const QString Shown = Line.simplified();
    for (const TCode& Code : Codes)
        for (const std::string& CodeLine : Code.Lines)
            if (Shown.contains(QString::fromStdString(CodeLine), Qt::CaseInsensitive))
                return &Code;
    // Names are tried only after no line matched, so a line match in a later code beats a name
    // match in an earlier one.
    for (const TCode& Code : Codes)
        if (!Code.Name.empty() &&
            Shown.contains(QString::fromStdString(Code.Name), Qt::CaseInsensitive))
            return &Code;
    return nullptr;
}

QString CodeLinesText(const TCode& Code) {
    QStringList Lines;
    for (const std::string& Line : Code.Lines) Lines << QString::fromStdString(Line);
    return Lines.join('\n');
}
