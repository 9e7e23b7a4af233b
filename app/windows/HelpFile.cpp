#include "app/windows/HelpFile.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString HelpName = QStringLiteral("kvhelp.txt");
}

QString InstalledDataFolder(const QString& ProgramFolder) {
    return QDir::cleanPath(ProgramFolder + "/" KELVARA_DATA_FROM_PROGRAM);
}

QString FindHelpFile(const QString& ProgramFolder) {
    if (QFileInfo(HelpName).isFile()) return HelpName;
    const QString Installed = InstalledDataFolder(ProgramFolder) + "/" + HelpName;
    return QFileInfo(Installed).isFile() ? Installed : QString();
}

// The command is split as a command line is: a double quote groups, and three stand for one.
std::string EditorCommand(const QString& File) {
    QString Name = File;
    if (Name.contains(' ') || Name.contains('"') || Name.contains('\t'))
        Name = '"' + Name.replace("\"", "\"\"\"") + '"';
    return "notepad.exe " + Name.toLocal8Bit().toStdString();
}
