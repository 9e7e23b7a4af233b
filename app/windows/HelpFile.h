#pragma once
#include <QString>
#include <string>

// Where the help text is found: "kvhelp.txt" in the working folder, as a copy beside the program
// has always been found, and then in the data folder of an installed program, so that help works
// when the program starts from the desktop's menu in the user's home folder.

// The data folder of a program installed in ProgramFolder: <prefix>/share/kelvara for a program in
// <prefix>/bin (the install's own folders). It is found from the program's place rather than from
// the prefix it was built for, so that an installed tree that is moved elsewhere keeps working.
QString InstalledDataFolder(const QString& ProgramFolder);

// The help text to open: "kvhelp.txt" when the working folder has that file, else its full path in
// the data folder when that has it; empty when neither has.
QString FindHelpFile(const QString& ProgramFolder);

// The command that opens File in the text editor, "notepad.exe FILE", the name quoted when it has
// a space or a quote in it.
std::string EditorCommand(const QString& File);
