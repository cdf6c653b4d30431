// Closing the main window in the middle of a search. Each case runs the program's own start-up
// (an application, the main window shown, the event loop) in a child process of this test, starts
// a long search, and closes the window at a chosen checkpoint: in the outer search, inside a
// nested one, while a confirmation or summary box is open, or while a dialog is open. The child
// must exit normally with status 0, and no box may appear once the window has gone.
// The same child, given a small stack, also nests searches until the stack runs short.
// Another child fills the list under an address-space limit, then saves it, opens the About box
// and searches again.

#include "Child.h"
#include "DirListBox.h"
#include "Form1.h"
#include "Form2.h"
#include "FormsSeams.h"
#include "ListBox.h"
#include "PictureBox.h"
#include "Startup.h"
#include "frmAbout.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <alloca.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The address space a child may still take once its window is up, in the full-list case,
// beyond the memory that the list leaves to the rest of the program.
constexpr int kRoomMiB = 32;

// --- the child: the program as main() starts it, with a script of what happens when ---

struct Script {
    QString limit = QStringLiteral("200000");
    std::map<int, QString> startAt; // yield -> limit of a nested search
    int closeAt = -1;               // yield at which the window is closed
    int closeInConfirm = -1;        // the n-th confirmation box (from 1) closes the window
    int closeInSummary = -1;        // the n-th summary box closes the window
    int closeInSave = -1;           // yield at which the save dialog opens and the window closes
    int closeInAbout = -1;          // the same with the About box
    int nest = 0;                   // starts made one inside another, one at every yield
    QString nestLimit;              // limit of each of them
};

Script parseScript(const QStringList& args) {
    Script s;
    for (const QString& a : args) {
        const QString key = a.section(u'=', 0, 0), value = a.section(u'=', 1);
        if (key == "limit")
            s.limit = value;
        else if (key == "start")
            s.startAt[value.section(u':', 0, 0).toInt()] = value.section(u':', 1);
        else if (key == "close")
            s.closeAt = value.toInt();
        else if (key == "confirm")
            s.closeInConfirm = value.toInt();
        else if (key == "summary")
            s.closeInSummary = value.toInt();
        else if (key == "save")
            s.closeInSave = value.toInt();
        else if (key == "about")
            s.closeInAbout = value.toInt();
        else if (key == "nest")
            s.nest = value.section(u':', 0, 0).toInt(), s.nestLimit = value.section(u':', 1);
    }
    return s;
}

// A start made through a frame as deep as that of a click coming from the window system (about
// 4 KiB), so that nesting uses the stack as a user's clicks would.
__attribute__((noinline)) void startThroughDeepFrame(Form1& form, const QString& limit) {
    char* frame = static_cast<char*>(alloca(4096));
    std::memset(frame, 0, 4096);
    form.Text1->setText(limit);
    form.Command1->click();
    asm volatile("" : : "r"(frame) : "memory");
}

int runChild(int argc, char** argv, const QStringList& args) {
    QApplication app(argc, argv);
    const Script script = parseScript(args);
    Form1 form;
    bool closed = false;
    int confirmations = 0, summaries = 0, yields = 0, nested = 0, refusals = 0;
    auto closeWindow = [&](const char* where) {
        std::printf("closing %s\n", where);
        std::fflush(stdout);
        closed = true;
        form.close();
    };
    const ScopedAnswers answers([&](const MessageBox::Shown& b) {
        if (closed || !form.isVisible()) {
            std::fprintf(stderr, "box after the window had gone: %s\n", qPrintable(b.prompt));
            return int(MessageBox::Ok);
        }
        if (b.style == 36 && ++confirmations == script.closeInConfirm)
            closeWindow("in a confirmation box");
        if (b.title == Form1::kSummaryTitle && ++summaries == script.closeInSummary)
            closeWindow("in a summary box");
        if (b.style == 48) {
            ++refusals;
            if (b.title != QStringLiteral("Tamizo") ||
                b.prompt != QStringLiteral("Hay demasiados cálculos en curso, uno dentro de otro. "
                                           "Termine o detenga alguno antes de iniciar otro."))
                std::fprintf(stderr, "wrong refusal box: %s\n", qPrintable(b.prompt));
        }
        return int(b.style == 36 ? MessageBox::Yes : MessageBox::Ok);
    });
    const ScopedYieldHook hook([&] {
        const int y = yields++;
        if (closed)
            return;
        if (nested < script.nest) {
            ++nested;
            const int confirmed = confirmations;
            const quint64 generation = form.lista->store().changeCount();
            const QImage strip = form.pprogreso->image();
            startThroughDeepFrame(form, script.nestLimit);
            // Refused (it never asked to clear the list): the list and the strip are as they were.
            if (confirmations == confirmed && (form.lista->store().changeCount() != generation ||
                                               form.pprogreso->image() != strip))
                std::fprintf(stderr, "a refused start changed the window\n");
        }
        if (const auto it = script.startAt.find(y); it != script.startAt.end()) {
            form.Text1->setText(it->second);
            form.Command1->click();
        }
        if (closed)
            return;
        if (y == script.closeAt)
            closeWindow("at a checkpoint");
        if (y == script.closeInSave || y == script.closeInAbout) {
            QTimer::singleShot(0, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                closeWindow(y == script.closeInSave ? "in the save dialog" : "in the About box");
                if (auto* d = qobject_cast<Form2*>(dialog))
                    d->Command2->click();
                else if (auto* a = qobject_cast<frmAbout*>(dialog))
                    a->cmdOK->click();
            });
            if (y == script.closeInSave)
                form.Command3->click();
            else
                form.mAbout->trigger();
        }
    });
    form.show();
    QTimer::singleShot(0, &form, [&] {
        form.Text1->setText(script.limit);
        form.Command1->click();
        if (script.nest > 0 && !closed)
            closeWindow("after the searches");
    });
    const int code = app.exec();
    std::printf("exited after %d checkpoints\n", yields);
    std::printf("nested starts: %d refused of %d\n", refusals, nested);
    return code;
}

// The process's address space in use, from /proc/self/statm; 0 when it can't be read.
rlim_t addressSpaceInUse() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readLine().split(' ').value(0).toULongLong() * rlim_t(sysconf(_SC_PAGESIZE));
}

// The other child: once the window is up, only `roomMiB` more of address space may be had
// than the list leaves to the rest of the program. A
// search of the whole range fills the list; the list is saved to `folder` through the dialog,
// the About box is opened and closed, and the whole range is searched again. Each box is built
// and painted for real before it is answered, and so is each dialog before it is pressed.
int runFullList(int argc, char** argv, int roomMiB, const QString& folder) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // what was reached stays told, even after a crash
    startup::setUpProcess();                  // as main() does
    QApplication app(argc, argv);
    Form1 form;
    QStringList prompts;
    const ScopedAnswers answers([&](const MessageBox::Shown& b) {
        prompts << b.prompt;
        MessageBox::build(b)->grab();
        return int(b.style == 36 ? MessageBox::Yes : MessageBox::Ok);
    });
    // Looked for until it is on screen: a dialog being made may let events through before it is.
    auto pressInDialog = [](auto press) {
        auto* look = new QTimer;
        look->setInterval(5);
        QObject::connect(look, &QTimer::timeout, [look, press] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            look->stop();
            look->deleteLater();
            dialog->grab();
            press(dialog);
        });
        look->start();
    };
    auto searchWholeRange = [&] {
        form.Text1->setText(QStringLiteral("4294967295"));
        form.Command1->click();
        form.grab();
        std::printf("search: %lld items, %d boxes, %s\n", form.lista->ListCount(),
                    int(prompts.size()), qPrintable(prompts.join(u'|')));
        prompts.clear();
    };
    form.show();
    QTimer::singleShot(0, &form, [&] {
        form.grab(); // the window's painting is under way, as in the running program
        const rlim_t room = form.primes().limits().spareBytes + rlim_t(roomMiB) * 1024 * 1024;
        const rlimit limit{addressSpaceInUse() + room, RLIM_INFINITY};
        if (limit.rlim_cur == room || setrlimit(RLIMIT_AS, &limit) != 0)
            std::fputs("no address-space limit\n", stderr);
        searchWholeRange();
        pressInDialog([&](QWidget* d) {
            static_cast<Form2*>(d)->Dir1->setPath(folder);
            static_cast<Form2*>(d)->Command1->click();
        });
        form.Command3->click();
        std::printf("save: %s\n", qPrintable(prompts.join(u'|')));
        prompts.clear();
        pressInDialog([](QWidget* d) { static_cast<frmAbout*>(d)->cmdOK->click(); });
        form.mAbout->trigger();
        std::printf("about: closed\n");
        searchWholeRange();
        form.close();
    });
    return app.exec();
}

// --- the parent: runs the child and judges how it ended ---

// stackBytes: the child's stack limit, as `ulimit -s` would set it; 0 leaves it as it is.
Outcome runScript(const QStringList& script, rlim_t stackBytes = 0,
                  const QString& mode = QStringLiteral("--child")) {
    QProcess p;
    if (stackBytes > 0)
        p.setChildProcessModifier([stackBytes] {
            rlimit limit;
            getrlimit(RLIMIT_STACK, &limit);
            limit.rlim_cur = stackBytes;
            setrlimit(RLIMIT_STACK, &limit);
        });
    p.setProgram(QCoreApplication::applicationFilePath());
    p.setArguments(QStringList{mode} + script);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Under AddressSanitizer: an allocation that fails returns null, as the C library's does, and
    // freed memory is given back at once rather than held in quarantine.
    if (const QString asan = env.value("ASAN_OPTIONS"); !asan.isEmpty())
        env.insert("ASAN_OPTIONS", asan + ":allocator_may_return_null=1:quarantine_size_mb=0");
    p.setProcessEnvironment(env);
    return runToEnd(p, 240000);
}
} // namespace

class TestClosing : public QObject {
    Q_OBJECT
  private slots:
    void closingMidSearchExitsCleanly_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("where");
        QTest::newRow("at the first checkpoint") << QStringList{"close=0"} << "at a checkpoint";
        QTest::newRow("inside a nested search")
            << QStringList{"start=3:100000", "close=10"} << "at a checkpoint";
        QTest::newRow("inside a search nested twice")
            << QStringList{"start=2:100000", "start=5:100000", "close=9"} << "at a checkpoint";
        QTest::newRow("in the confirmation of a nested search")
            << QStringList{"start=4:5000", "confirm=2"} << "in a confirmation box";
        QTest::newRow("in the summary of a nested search")
            << QStringList{"start=4:5000", "summary=1"} << "in a summary box";
        QTest::newRow("in the summary of the outer search, after a nested one")
            << QStringList{"limit=3000", "start=4:1000", "summary=2"} << "in a summary box";
        QTest::newRow("while the save dialog is open")
            << QStringList{"save=6"} << "in the save dialog";
        QTest::newRow("while the About box is open")
            << QStringList{"about=6"} << "in the About box";
        // Random checkpoints, with and without nested searches, from a fixed seed.
        std::mt19937 rng(7);
        for (int i = 0; i < 8; ++i) {
            QStringList script;
            int y = 0;
            const int nested = int(rng() % 3);
            for (int n = 0; n < nested; ++n) {
                y += 1 + int(rng() % 20);
                script << QStringLiteral("start=%1:%2").arg(y).arg(20000 + rng() % 80000);
            }
            script << QStringLiteral("close=%1").arg(y + int(rng() % 60));
            QTest::addRow("random %d: %s", i, qPrintable(script.join(u' ')))
                << script << "at a checkpoint";
        }
    }
    void closingMidSearchExitsCleanly() {
        QFETCH(QStringList, script);
        QFETCH(QString, where);
        const Outcome o = runScript(script);
        QVERIFY2(o.status == QProcess::NormalExit, qPrintable(o.err));
        QCOMPARE(o.code, 0);
        QVERIFY2(!o.err.contains(QStringLiteral("box after the window had gone")),
                 qPrintable(o.err));
        QVERIFY2(o.out.contains(QStringLiteral("closing ") + where), qPrintable(o.out));
        QVERIFY2(o.out.contains(QStringLiteral("exited after")), qPrintable(o.out));
    }

    void nestingBeyondTheStackIsRefusedNotCrashed() {
        const Outcome o = runScript({"limit=300", "nest=400:300"}, 1024 * 1024);
        QVERIFY2(o.status == QProcess::NormalExit, qPrintable(o.err));
        QCOMPARE(o.code, 0);
        QVERIFY2(!o.err.contains(QStringLiteral("wrong refusal box")), qPrintable(o.err));
        QVERIFY2(!o.err.contains(QStringLiteral("changed the window")), qPrintable(o.err));
        QVERIFY2(o.out.contains(QStringLiteral("closing after the searches")), qPrintable(o.out));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("nested starts: (\\d+) refused of (\\d+)"))
                .match(o.out);
        QVERIFY2(m.hasMatch(), qPrintable(o.out));
        QCOMPARE(m.captured(2).toInt(), 400);
        // Some were refused, and not before the stack had held a good many.
        QVERIFY2(m.captured(1).toInt() > 0, qPrintable(o.out));
        QVERIFY2(400 - m.captured(1).toInt() >= 20, qPrintable(o.out));
    }

    void aFullListLeavesRoomToSaveItAndStartAgain() {
        QTemporaryDir dir;
        const Outcome o = runScript({QString::number(kRoomMiB), dir.path()}, 0, "--full-list");
        QVERIFY2(o.status == QProcess::NormalExit, qPrintable(o.out));
        QCOMPARE(o.code, 0);
        QVERIFY2(!o.err.contains(QStringLiteral("no address-space limit")), qPrintable(o.err));
        // Both searches end on the list-full box, then the summary; the second gets as far as
        // the first, so the memory of the cleared list came back.
        const QRegularExpression search(
            QStringLiteral("search: (\\d+) items, 3 boxes, [^|]*\\|La lista está llena[^|]*\\|"
                           "Cálculo terminado\\. (\\d+) primos"));
        auto it = search.globalMatch(o.out);
        QList<qint64> counts;
        while (it.hasNext()) {
            const auto m = it.next();
            QCOMPARE(m.captured(2), m.captured(1));
            counts << m.captured(1).toLongLong();
        }
        QVERIFY2(counts.size() == 2, qPrintable(o.out));
        QVERIFY2(counts[0] >= (kRoomMiB << 20) / 4, qPrintable(o.out)); // it did get the room
        QVERIFY2(counts[1] >= counts[0] * 9 / 10, qPrintable(o.out));
        QVERIFY2(o.out.contains(QStringLiteral("save: ") + Form2::kSaved + u'\n'),
                 qPrintable(o.out));
        QVERIFY2(o.out.contains(QStringLiteral("about: closed")), qPrintable(o.out));
        // The file holds the header and every item of the full list.
        QFile saved(dir.filePath(QStringLiteral("primos01.txt")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        qint64 lines = 0;
        for (QByteArray block; !(block = saved.read(1 << 20)).isEmpty();)
            lines += block.count('\n');
        QCOMPARE(lines, counts[0] + 1);
    }
};

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!args.isEmpty() && args.first() == QStringLiteral("--child"))
        return runChild(argc, argv, args.mid(1));
    if (args.size() == 3 && args.first() == QStringLiteral("--full-list"))
        return runFullList(argc, argv, args[1].toInt(), args[2]);
    QCoreApplication app(argc, argv);
    TestClosing test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_closing.moc"
