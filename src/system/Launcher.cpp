#include "Launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

namespace launcher {
namespace {
bool isShell(const QString& program) {
    const QString name = QFileInfo(program).fileName();
    return name.compare(QStringLiteral("explorer.exe"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("explorer"), Qt::CaseInsensitive) == 0;
}

// The window styles a start accepts: 0 to 4 and 6.
bool knownWindowStyle(int style) {
    return (style >= 0 && style <= 4) || style == 6;
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Splits at blanks; double quotes group blanks into a token and are dropped.
QStringList tokens(QStringView line) {
    QStringList tokens;
    QString token;
    bool inToken = false;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
            inToken = true;
        } else if (!quoted && isBlank(c)) {
            if (inToken)
                tokens << token;
            token.clear();
            inToken = false;
        } else {
            token += c;
            inToken = true;
        }
    }
    if (inToken)
        tokens << token;
    return tokens;
}

// A program that could be started as written: a path (with "/" or "\" as separator) to an
// executable file, or a name found in PATH.
bool namesAProgram(QString text) {
    text.replace(u'\\', u'/');
    if (!text.contains(u'/'))
        return !QStandardPaths::findExecutable(text).isEmpty();
    const QFileInfo info(text);
    return info.isFile() && info.isExecutable();
}

// Starts the program at `path` with `arguments`, detached: nobody's child here. QProcess tells
// only whether the start failed; a check beforehand gives the codes of the usual causes.
sys::Result<qint64> startDetached(const QString& path, const QStringList& arguments) {
    const QFileInfo file(path);
    if (!file.exists())
        return sys::Error{ENOENT};
    if (file.isDir() || !file.isExecutable())
        return sys::Error{EACCES};
    qint64 pid = 0;
    if (!QProcess::startDetached(path, arguments, QString(), &pid))
        return sys::Error{ENOEXEC}; // the system would not run it
    return pid;
}
} // namespace

CommandLine splitCommandLine(const QString& line) {
    const QStringView text = QStringView(line).trimmed();
    CommandLine cl;
    if (text.startsWith(u'"')) {
        QStringList all = tokens(text);
        cl.program = all.takeFirst();
        cl.arguments = all;
        return cl;
    }
    // The whole line first, then ever shorter prefixes: a program planted at a shorter path
    // ("/opt/my" beside "/opt/my tools/info") never wins over the longer one.
    for (qsizetype end = text.size(); end > 0; --end) {
        const bool atBlank = end == text.size() || (isBlank(text[end]) && !isBlank(text[end - 1]));
        if (atBlank && namesAProgram(text.left(end).toString())) {
            cl.program = text.left(end).toString();
            cl.arguments = tokens(text.mid(end));
            return cl;
        }
    }
    cl.program = text.toString();
    return cl;
}

sys::Result<qint64> Shell(const QString& commandLine, int windowStyle, const QString& opener) {
    if (!knownWindowStyle(windowStyle))
        return sys::Error{EINVAL};
    // The system shell is no file here: it is known by the line's first word alone.
    CommandLine cl;
    if (QStringList words = tokens(commandLine);
        words.size() > 1 && isShell(words.first().replace(u'\\', u'/'))) {
        cl.program = opener;
        cl.arguments = words.mid(1);
    } else {
        cl = splitCommandLine(commandLine);
    }
    if (cl.program.isEmpty())
        return sys::Error{ENOENT};
    cl.program.replace(u'\\', u'/');

    QString program = cl.program;
    if (!program.contains(u'/')) {
        program = QStandardPaths::findExecutable(cl.program);
        if (program.isEmpty())
            return sys::Error{ENOENT};
    }
    return startDetached(program, cl.arguments);
}

sys::Result<qint64> ShellProgram(const QString& path, int windowStyle) {
    if (!knownWindowStyle(windowStyle))
        return sys::Error{EINVAL};
    if (path.isEmpty())
        return sys::Error{ENOENT};
    QString program = path;
    program.replace(u'\\', u'/');
    return startDetached(program, {});
}

} // namespace launcher
