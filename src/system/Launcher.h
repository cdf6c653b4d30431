#pragma once
// Starts another program from a command line with a window style, as the About box does. The
// line is split into the program and its arguments as splitCommandLine says; a "\" in the
// program's path is a path separator, and a program without a path is looked up in PATH.
// ShellProgram starts the file at a path as it is, never split at its blanks. The system shell
// "explorer.exe" given an argument (a web address) hands it to the desktop's opener, the
// program `opener`. Window styles 1 (normal, with focus) and 2 (minimized, with focus) are taken
// as a wish: the desktop offers no way to ask a foreign program for either, so they do nothing.
//
// A program that can't be started gives an errno: ENOENT for an empty line, a missing file or a
// program not in PATH, EACCES for a folder or a file without the right to run it, ENOEXEC for
// one the system would not start (neither a program nor a script, ...), and EINVAL for an
// unknown window style. It doesn't wait for, watch or stop what it starts: QProcess starts it
// detached, nobody's child here.

#include "Result.h"

#include <QString>
#include <QStringList>

namespace launcher {

struct CommandLine {
    QString program;
    QStringList arguments;
};
// A line whose first token is quoted has that token as its program. Otherwise the program is
// the whole line when it names an existing executable file (or a program in PATH), else the
// longest prefix of the line, ending at a blank, that does, so that a path with blanks needs no
// quotes and a program planted at a shorter path is never taken for it; when no prefix does, the
// whole line is the program. The arguments are the rest, split at blanks, with double quotes
// grouping blanks into one argument and dropped. Blanks around the line don't count.
CommandLine splitCommandLine(const QString& line);

// The started program's process id (the task number).
sys::Result<qint64> Shell(const QString& commandLine, int windowStyle,
                          const QString& opener = QStringLiteral("xdg-open"));
// The same for the program at `path` ("\" a separator), started without arguments and never
// looked up in PATH: the file at that path is the one started, or none.
sys::Result<qint64> ShellProgram(const QString& path, int windowStyle);

} // namespace launcher
