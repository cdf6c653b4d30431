// The save dialog, opened from the main window the way the user does it: its design, its
// lifetime, the file that "Guardar" appends, its folder and drive lists. The ways a save can
// fail are in test_faults_save.

#include "DirListBox.h"
#include "DriveListBox.h"
#include "Form2.h"
#include "FormsFont.h"
#include "GraphicalButton.h"
#include "Harness.h"
#include "PrimeStore.h"
#include "SaveKit.h"
#include "SystemSeams.h"
#include "TextFiles.h"
#include "Twips.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <semaphore>
#include <sys/stat.h>

using files::readAll;
using files::writeFile;

namespace {
// Drives the save dialog through Qt Test, usually opening it from a real main window with
// withSaveDialog or saveThroughDialog and acting inside the callback while the modal dialog runs.
// Every test shares a Services built on a fixed short date, which makes file headers predictable,
// plus a member ScopedAnswers in force throughout. After each test, cleanup checks that no dialog
// window is left open and that text-file number 1 is free again. Tests that need edge cases copy
// the shared Services and swap in a mount table, a slow chunk writer or silent volumes, to reach
// the folder and drive lists' unusual paths.
const QString kDate = QStringLiteral("07/12/2026");
// The header each saved block starts with for kDate; like every saved line, it ends in CR LF.
const QByteArray kHeader = "---Tamizo, 07/12/2026---\r\n";

// Hidden and system entries are listed too, with only . and .. dropped, so any stray file a test
// leaves behind is caught.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class SaveDialogTest : public QObject {
    Q_OBJECT
    const ScopedAnswers m_noRealBoxes;
    // Fixing the short date here lets every expected header be written out as kHeader.
    const Services m_services = datedServices(kDate);

  private slots:
    // Qt runs cleanup after each test function and each data row, so a leftover dialog or open
    // file is blamed on the test that left it.
    void cleanup() {
        QVERIFY(!openWindow<Form2>());
        // FreeFile returning 1 means that no text file number is still in use.
        QCOMPARE(textfiles::FreeFile().value(), 1); // nothing left open
    }

    // --- the dialog as designed ---

    void controlsAreAsDesigned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twipRect");
        // Each row names a child widget and gives its class, its design text and its rectangle in
        // twips.
        auto row = [](const char* name, const char* cls, const QString& text, QRect r) {
            QTest::newRow(name) << name << cls << text << r;
        };
        row("Label1", "QLabel", QStringLiteral("Buscar en:"), {120, 120, 855, 255});
        row("Drive1", "DriveListBox", {}, {1080, 120, 2775, 315});
        row("Dir1", "DirListBox", {}, {120, 600, 3735, 2115});
        row("Label2", "QLabel", QStringLiteral("Nombre de archivo:"), {120, 2880, 1455, 255});
        row("Text1", "QLineEdit", QStringLiteral("primos01"), {1680, 2880, 1695, 285});
        row("Label3", "QLabel", QStringLiteral(".txt"), {3480, 2880, 375, 255});
        row("Frame1", "QFrame", {}, {120, 3240, 3735, 120});
        row("Command1", "QToolButton", QStringLiteral("Guardar"), {120, 3480, 1215, 615});
        row("Command2", "QToolButton", QStringLiteral("Cancelar"), {1440, 3480, 1335, 615});
    }
    void controlsAreAsDesigned() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(QRect, twipRect);
        PrimeStore list;
        Form2 d(list, m_services);
        auto* w = d.findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(QString(w->metaObject()->className()), className);
        QCOMPARE(w->parentWidget(), &d);
        // Each component is converted to pixels on its own, so the check matches a form that
        // converts each value separately.
        const QRect px(twips::toPx(twipRect.x()), twips::toPx(twipRect.y()),
                       twips::toPx(twipRect.width()), twips::toPx(twipRect.height()));
        QCOMPARE(w->geometry(), px);
        const QVariant t = w->property("text");
        // Rows with empty text are skipped, because the drive list, the folder list and the frame
        // carry no text.
        if (!text.isEmpty())
            QCOMPARE(t.toString(), text);
    }

    void windowIsFixedWithMinimizeAndCloseButNoMaximize() {
        PrimeStore list;
        Form2 d(list, m_services);
        QCOMPARE(d.windowTitle(), QStringLiteral("Guardar números"));
        QCOMPARE(d.size(), QSize(twips::toPx(3975), twips::toPx(4215)));
        // Equal minimum and maximum sizes make the window fixed, so it cannot be resized by
        // dragging.
        QCOMPARE(d.minimumSize(), d.maximumSize());
        const Qt::WindowFlags f = d.windowFlags();
        QVERIFY(f & Qt::WindowMinimizeButtonHint);
        QVERIFY(f & Qt::WindowCloseButtonHint);
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        QVERIFY(d.windowIcon().availableSizes().contains(QSize(32, 32)));
        // The two buttons keep different picture sizes; the caption test at the end checks that
        // both pictures lay out the same way.
        QCOMPARE(d.Command1->iconSize(), QSize(16, 16));
        QCOMPARE(d.Command2->iconSize(), QSize(10, 10));
    }

    void tabOrderRunsDriveFolderNameSaveCancel() {
        PrimeStore list;
        Form2 d(list, m_services);
        // The drive list takes the first focus when the dialog opens.
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.Drive1));
        const QList<QWidget*> expected{d.Drive1, d.Dir1, d.Text1, d.Command1, d.Command2};
        QWidget* w = d.Drive1;
        for (qsizetype i = 1; i < expected.size(); ++i) {
            // Walking the focus chain skips widgets that refuse Tab focus, such as labels and the
            // frame, just as pressing Tab would.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
            QCOMPARE(w, expected[i]);
        }
        // No label may take the focus, or Tab would stop on it.
        for (QLabel* l : d.findChildren<QLabel*>())
            QCOMPARE(l->focusPolicy(), Qt::NoFocus);
    }

    // --- opening and closing ---

    void opensModallyWithoutOwnerAndIsDestroyedWhenClosed_data() {
        QTest::addColumn<bool>("viaMenu");
        QTest::newRow("button Guardar números") << false;
        QTest::newRow("menu Opciones > Guardar números") << true;
    }
    // Opening the dialog by the button and by the menu entry must give the same session: modal,
    // with no owner window, and destroyed once closed.
    void opensModallyWithoutOwnerAndIsDestroyedWhenClosed() {
        QFETCH(bool, viaMenu);
        Form1 form(m_services);
        // QPointer turns null when the dialog is deleted, so it can tell whether the dialog
        // outlived the call.
        QPointer<Form2> seen;
        const DialogSession s = withSaveDialog(
            form, [&](Form2& d) { seen = &d; }, viaMenu);
        QVERIFY(s.opened);
        QVERIFY(s.modal);
        QCOMPARE(s.owner, nullptr);
        QVERIFY(seen.isNull()); // gone once the call came back
    }

    // The first opening changes the name and the folder, then cancels. The second opening must
    // show the design name and the current folder again, and nothing may have been written.
    void everyOpeningStartsFromDesignValues() {
        QTemporaryDir dir;
        Form1 form(m_services);
        const QString start = QDir::currentPath();
        withSaveDialog(form, [&](Form2& d) {
            d.Text1->setText(QStringLiteral("otro"));
            QVERIFY(d.Dir1->setPath(dir.path()));
            d.Command2->click();
        });
        const DialogSession s = withSaveDialog(form, [&](Form2& d) {
            QCOMPARE(d.Text1->text(), QStringLiteral("primos01"));
            QCOMPARE(d.Dir1->path(), start);
        });
        QVERIFY(s.opened);
        QVERIFY(entries(dir.path()).isEmpty());
    }

    // With a mount table that doesn't name the folder's volume, as in a chroot or a container.
    void startsOnCurrentFolderAndItsDrive() {
        // The mount table names only /proc, so the current folder's volume is unknown and both
        // lists fall back to the root.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("sub/inner"));
        Services services = m_services;
        services.mounts = savekit::mountTable(savekit::mountLine("/proc", "proc", "proc"));
        const QString old = QDir::currentPath();
        // The current folder is changed for this test and put back at the end, so a failure in
        // between leaves it changed.
        QVERIFY(QDir::setCurrent(dir.filePath("sub")));
        Form1 form(services);
        withSaveDialog(form, [&](Form2& d) {
            QCOMPARE(d.Dir1->path(), QDir::currentPath());
            // The tree's current item is the folder the dialog opened on, not only the path it
            // reports.
            QCOMPARE(DirListBox::pathOf(d.Dir1->currentItem()), QDir::currentPath());
            QVERIFY(d.Dir1->itemFor(QDir::currentPath() + "/inner")); // its folders are shown
            QCOMPARE(d.Dir1->root(), QStringLiteral("/"));
            QCOMPARE(d.Drive1->Drive(), QStringLiteral("/"));
            QCOMPARE(d.Drive1->itemText(0), QStringLiteral("/"));
        });
        QVERIFY(QDir::setCurrent(old));
    }

    void opensOnHomeWhenCurrentFolderCannotBeRead_data() {
        QTest::addColumn<QByteArray>("folder"); // the current folder's name, as bytes
        QTest::newRow("current folder deleted") << QByteArray("borrada");
        // The byte 0xE9 on its own is not valid UTF-8, so the folder name cannot be read as text.
        QTest::newRow("current folder's name not UTF-8") << QByteArray("caf\xe9");
    }
    void opensOnHomeWhenCurrentFolderCannotBeRead() {
        QFETCH(QByteArray, folder);
        QTemporaryDir dir, home;
        // The path is kept as bytes, so the name that is not UTF-8 reaches mkdir and chdir
        // unchanged.
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + folder,
                         oldHome = qgetenv("HOME");
        const QString old = QDir::currentPath();
        // The guard restores the folder and HOME and removes the test folder, which rmdir simply
        // fails on when the row has already deleted it.
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(old);
            qputenv("HOME", oldHome);
            ::rmdir(path.constData());
        });
        QVERIFY(::mkdir(path.constData(), 0700) == 0 && ::chdir(path.constData()) == 0);
        qputenv("HOME", QFile::encodeName(home.path()));
        // Deleting the folder after chdir leaves the process inside a folder that no longer
        // exists.
        if (folder == "borrada")
            QVERIFY(::rmdir(path.constData()) == 0);
        PrimeStore list;
        Form2 d(list, m_services);
        // In both rows the dialog falls back to HOME.
        QCOMPARE(d.Dir1->path(), home.path());
    }

    void cancelAndCloseBoxWriteNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("close box") << true;
    }
    void cancelAndCloseBoxWriteNothing() {
        QFETCH(bool, closeBox);
        const ScopedAnswers answers;
        QTemporaryDir dir;
        // The file already exists, so any append would show up as a change to its contents.
        QVERIFY(writeFile(dir.filePath("primos01.txt"), "old\r\n"));
        Form1 form(m_services);
        const DialogSession s = withSaveDialog(form, [&](Form2& d) {
            QVERIFY(d.Dir1->setPath(dir.path()));
            if (closeBox)
                d.close();
            else
                d.Command2->click();
        });
        QVERIFY(s.opened);
        // stayedOpen being false shows that Cancelar or the close box really closed the dialog.
        QVERIFY(!s.stayedOpen);
        QCOMPARE(entries(dir.path()), QStringList{"primos01.txt"});
        QCOMPARE(readAll(dir.filePath("primos01.txt")), QByteArray("old\r\n"));
        QVERIFY(answers.shown().empty());
    }

    void enterAndEscapeDoNothing_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void enterAndEscapeDoNothing() {
        QFETCH(int, key);
        const ScopedAnswers answers;
        QTemporaryDir dir;
        Form1 form(m_services);
        const DialogSession s = withSaveDialog(form, [&](Form2& d) {
            QVERIFY(d.Dir1->setPath(dir.path()));
            // The key is sent both to the name field and to the dialog itself, so neither one
            // treats Enter or Esc as a button.
            QTest::keyClick(d.Text1, Qt::Key(key));
            QTest::keyClick(&d, Qt::Key(key));
        });
        QVERIFY(s.stayedOpen);
        QVERIFY(entries(dir.path()).isEmpty());
        QVERIFY(answers.shown().empty());
    }

    // --- what Guardar writes ---

    void savedBlockHoldsHeaderAndList_data() {
        // An empty limit means no search is run, so the window keeps the list it started with.
        QTest::addColumn<QString>("limit"); // empty: no search
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty list: header only") << QString() << true << kHeader;
        QTest::newRow("the list the window starts with") << QString() << false << kHeader + "1\r\n";
        QTest::newRow("limit 30")
            << "30" << false
            << kHeader + "1\r\n1\r\n3\r\n5\r\n7\r\n11\r\n13\r\n17\r\n19\r\n23\r\n29\r\n";
    }
    void savedBlockHoldsHeaderAndList() {
        QFETCH(QString, limit);
        QFETCH(bool, clear);
        QFETCH(QByteArray, expected);
        Harness h(m_services);
        if (!limit.isEmpty())
            h.start(limit);
        if (clear)
            h.form->lista->Clear();
        // Boxes from the search are forgotten, so only the save's box is counted below.
        h.boxes.forget();
        QTemporaryDir dir;
        const DialogSession s = saveThroughDialog(*h.form, dir.path(), QStringLiteral("primos01"));
        QVERIFY(!s.stayedOpen);
        QCOMPARE(readAll(dir.filePath("primos01.txt")), expected);
        QCOMPARE(h.boxes.shown().size(), size_t(1));
        // Exactly one box, the success box with style 64 and an explicitly empty title.
        QCOMPARE(h.boxes.shown()[0].prompt, QStringLiteral("El archivo se guardó correctamente."));
        QCOMPARE(h.boxes.shown()[0].style, 64);
        QCOMPARE(h.boxes.shown()[0].title, QString());
    }

    // The success box must appear while the file is still open, with everything already on disk;
    // the file is closed only afterwards.
    void fileIsStillOpenWhileSuccessBoxShows() {
        QTemporaryDir dir;
        Form1 form(m_services);
        bool openDuringBox = false;
        QByteArray onDiskDuringBox;
        const ScopedAnswers answers([&](const MessageBox::Shown&) {
            // before(1) having a value is read here as file number 1 still being open while the
            // box is up.
            openDuringBox = textfiles::before(1).has_value();
            onDiskDuringBox = readAll(dir.filePath("p.txt"));
            return int(MessageBox::Ok);
        });
        saveThroughDialog(form, dir.path(), QStringLiteral("p"));
        QVERIFY(openDuringBox);
        QCOMPARE(onDiskDuringBox, kHeader + "1\r\n"); // all of it had reached the file
        QVERIFY(!textfiles::before(1));
    }

    void secondSaveAppendsBlockAndKeepsFirst() {
        QTemporaryDir dir;
        QString date = kDate;
        // The date is read by reference on every call, so changing the string moves the next
        // header to another day.
        Services clock;
        clock.shortDate = [&date] { return date; };
        Harness h(clock);
        // A search to 10 leaves the list 1, 1, 3, 5, 7, which is the first block expected below.
        h.start("10");
        h.boxes.forget();
        saveThroughDialog(*h.form, dir.path(), QStringLiteral("p"));
        const QByteArray first = readAll(dir.filePath("p.txt"));
        QCOMPARE(first, kHeader + "1\r\n1\r\n3\r\n5\r\n7\r\n");
        date = QStringLiteral("08/12/2026"); // the next day
        h.form->lista->Clear();
        h.form->lista->AddItem(1);
        saveThroughDialog(*h.form, dir.path(), QStringLiteral("p"));
        // The second block follows the first unchanged, with its own header and the cleared list's
        // single item.
        QCOMPARE(readAll(dir.filePath("p.txt")), first + "---Tamizo, 08/12/2026---\r\n1\r\n");
    }

    // A save long enough to watch, its writer held before its second chunk as a slow disk
    // would hold it: the dialog paints and answers meanwhile, shows how far it is, takes no
    // second Guardar and no Esc, and the main window starts no search. Cancelar or the close box
    // stop the save and leave the file as it was; otherwise the box comes once all is written.
    void longSaveKeepsAnsweringAndCanBeCancelled_data() {
        QTest::addColumn<QString>("during");
        QTest::addColumn<bool>("saved");
        QTest::newRow("left to end") << "" << true;
        QTest::newRow("a start pressed in the main window") << "start" << true;
        QTest::newRow("Cancelar") << "Cancelar" << false;
        QTest::newRow("close box") << "close box" << false;
    }
    void longSaveKeepsAnsweringAndCanBeCancelled() {
        QFETCH(QString, during);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        const QString target = dir.filePath("p.txt");
        QVERIFY(writeFile(target, "old\r\n"));
        // The semaphore starts at 0, so the writer blocks until the test releases it.
        std::binary_semaphore release(0);
        std::atomic<bool> held = false;
        Services slowDisk = m_services;
        // The writer is given the number of bytes written so far. It is held only before a later
        // chunk (written > 0), and only once thanks to exchange. It waits at most ten seconds, so
        // a failed test cannot hang the writer forever.
        slowDisk.beforeChunk = [&](int64_t written) {
            if (written > 0 && !held.exchange(true))
                (void)release.try_acquire_for(std::chrono::seconds(10));
        };
        Harness h(slowDisk);
        h.start("2000000"); // some 1.2 MB of lines: two chunks
        h.boxes.forget();
        // The main window's list generation is recorded so it can be shown that a start pressed
        // during the save ran no search.
        const quint64 generation = h.form->lista->store().changeCount();
        QByteArray onDiskAtBox;
        // The file is read the moment the box shows, to prove it was complete by then.
        h.onBox = [&](const MessageBox::Shown&) { onDiskAtBox = readAll(target); };
        bool answered = false;
        withSaveDialog(*h.form, [&](Form2& d) {
            QVERIFY(d.Dir1->setPath(dir.path()));
            d.Text1->setText(QStringLiteral("p"));
            // The timer is queued before the click, so it fires inside the save's own event
            // processing, while the writer may already be held.
            QTimer::singleShot(0, &d, [&] {
                // Whatever way the lambda leaves, including an early return from a failed check,
                // the writer is released.
                const auto releaseWriter = qScopeGuard([&] { release.release(); });
                // The checks below are only meaningful once the writer is actually stuck before
                // its second chunk.
                QTRY_VERIFY(held);
                answered = true;
                // Counts the paint events the progress bar receives without stopping any of them.
                struct Paints : QObject {
                    int count = 0;
                    bool eventFilter(QObject*, QEvent* e) override {
                        count += e->type() == QEvent::Paint;
                        return false;
                    }
                } paints;
                QProgressBar* const bar = d.findChild<QProgressBar*>(QStringLiteral("progreso"));
                QVERIFY(bar);
                bar->installEventFilter(&paints);
                // The bar must both advance and repaint while the writer is held, which shows the
                // dialog keeps answering.
                QTRY_VERIFY(bar->value() > 0 && paints.count > 0);
                QVERIFY(bar->isVisible());
                QCOMPARE(bar->accessibleName(), Form2::kProgressName);
                // Guardar is disabled, and calling its handler directly must not start a second
                // save either.
                QVERIFY(!d.Command1->isEnabled());
                d.Command1_Click();
                QTest::keyClick(&d, Qt::Key_Escape);
                // Each row then does its one action during the save: a start in the main window,
                // Cancelar, or the close box.
                if (during == "start")
                    h.form->Command1->click();
                else if (during == "Cancelar")
                    d.Command2->click();
                else if (during == "close box")
                    d.close();
                QVERIFY(d.isVisible()); // until the writer has stopped
                QVERIFY(h.boxes.shown().empty());
            });
            // This click starts the save; the queued lambda above runs while the save is in
            // progress.
            d.Command1->click();
        });
        QVERIFY(answered);
        QVERIFY(!openWindow<Form2>());
        // The list is unchanged, so the start pressed in the main window began no search.
        QCOMPARE(h.form->lista->store().changeCount(), generation);
        QByteArray block = kHeader;
        for (const quint32 v : h.listValues())
            block += QByteArray::number(v) + "\r\n";
        // A cancelled save shows no box and leaves the old contents untouched.
        if (!saved) {
            QVERIFY(h.boxes.shown().empty());
            QCOMPARE(readAll(target), QByteArray("old\r\n"));
            return;
        }
        QCOMPARE(h.boxes.shown().size(), size_t(1));
        QCOMPARE(h.boxes.shown()[0].prompt, Form2::kSaved);
        // The extra 5 bytes are the old "old\r\n" line, so the block was appended in full after
        // it.
        QCOMPARE(onDiskAtBox.size(), block.size() + 5);
        QVERIFY(onDiskAtBox == "old\r\n" + block);
    }

    // The typed name always gets ".txt" added: an empty name gives just ".txt", a name already
    // ending in .txt gets a second one, and blanks are kept.
    void typedNameBecomesFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("design name") << "primos01"
                                     << "primos01.txt";
        QTest::newRow("empty name gives .txt") << ""
                                               << ".txt";
        QTest::newRow("own extension gets a second") << "lista.txt"
                                                     << "lista.txt.txt";
        QTest::newRow("blanks kept") << " a "
                                     << " a .txt";
    }
    void typedNameBecomesFileName() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QTemporaryDir dir;
        Form1 form(m_services);
        saveThroughDialog(form, dir.path(), name);
        QCOMPARE(entries(dir.path()), QStringList{file});
        QCOMPARE(readAll(dir.filePath(file)), kHeader + "1\r\n");
    }

    // Saving in the root must build "/name.txt" without a doubled slash. Either outcome is
    // accepted, because the root may not be writable for the user running the test.
    void rootFolderGetsNoSecondSeparator() {
        ScopedAnswers answers;
        Form1 form(m_services);
        // The process id makes the name unique, so a file left by another run cannot be mistaken
        // for this one.
        const QString name =
            QStringLiteral("tamizo-test-%1").arg(QCoreApplication::applicationPid());
        const QString expected = "/" + name + ".txt";
        QVERIFY(!QFileInfo::exists(expected));
        saveThroughDialog(form, "/", name);
        QCOMPARE(answers.shown().size(), size_t(1));
        // Style 64 is the success box, as in the earlier save tests; any other style means the
        // save failed.
        if (answers.shown()[0].style == 64) {
            QCOMPARE(readAll(expected), kHeader + "1\r\n");
            QVERIFY(QFile::remove(expected));
        } else { // the root can't be written here: the failure names the same path
            // The second line of a failure's message is the path as it was built.
            QCOMPARE(answers.shown()[0].prompt.split('\n').value(1), expected);
        }
        // The path as built is seen in a failure's message.
        answers.forget();
        // The folder /no does not exist, so this save fails, and its message shows the joined
        // path.
        saveThroughDialog(form, "/", "no/" + name);
        QCOMPARE(answers.shown().size(), size_t(1));
        QCOMPARE(answers.shown()[0].prompt.split('\n').value(1), "/no/" + name + ".txt");
    }

    void headerTakesTheDateGivenOrTheSystems() {
        QTemporaryDir dir;
        {
            // A date given by the services is written as given, whatever its format.
            Form1 iso(datedServices(QStringLiteral("2026-12-07")));
            saveThroughDialog(iso, dir.path(), QStringLiteral("a"));
        }
        QCOMPARE(readAll(dir.filePath("a.txt")), QByteArray("---Tamizo, 2026-12-07---\r\n1\r\n"));
        // A Form1 built without services uses the system clock, and the expected text is formatted
        // the same way from the system locale.
        Form1 form; // the system's date
        const QString today = clock_::formatShortDate(QLocale::system(), QDate::currentDate());
        saveThroughDialog(form, dir.path(), QStringLiteral("b"));
        // The system's date text goes through toAnsi, like the rest of the file's contents.
        QCOMPARE(readAll(dir.filePath("b.txt")),
                 "---Tamizo, " + textfiles::toAnsi(today) + "---\r\n1\r\n");
    }

    // A save made from inside a search's yield writes exactly the primes found so far; the search
    // then carries on to its end.
    void saveDuringSearchWritesPrimesFoundSoFar() {
        QTemporaryDir dir;
        Harness h(m_services);
        std::vector<quint32> atSave;
        h.onYield = [&](int yield) {
            if (yield != 7) // at the checkpoint of candidate 799
                return;
            atSave = h.listValues();
            saveThroughDialog(*h.form, dir.path(), QStringLiteral("p"));
        };
        h.start("3000");
        // One summary shows that the search finished after the save returned.
        QCOMPARE(h.summaries.size(), size_t(1)); // the search went on to its end
        const std::vector<quint32> final = h.listValues();
        QVERIFY(!atSave.empty());
        QVERIFY(atSave.size() < final.size());
        // The saved list is a prefix of the final one, so the search neither lost nor reordered
        // anything.
        QVERIFY(std::equal(atSave.begin(), atSave.end(), final.begin()));
        QCOMPARE(atSave.back(), 797u);
        QByteArray expected = kHeader;
        for (quint32 v : atSave)
            expected += QByteArray::number(v) + "\r\n";
        QCOMPARE(readAll(dir.filePath("p.txt")), expected);
    }

    // --- the folder list ---

    void folderOpensOnDoubleClickOrEnterButNotOnClick_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("opens");
        QTest::newRow("single click only highlights") << "click" << false;
        QTest::newRow("double-click opens") << "double" << true;
        QTest::newRow("Enter opens") << "enter" << true;
    }
    // A single click only selects a folder, while a double-click or Enter opens it and reads its
    // subfolders. None of these gestures closes the dialog.
    void folderOpensOnDoubleClickOrEnterButNotOnClick() {
        QFETCH(QString, gesture);
        QFETCH(bool, opens);
        const ScopedAnswers answers;
        QTemporaryDir dir;
        // c sits inside b, so it can be checked that subfolders are read only when b is opened.
        QVERIFY(QDir(dir.path()).mkpath("b/c"));
        QVERIFY(QDir(dir.path()).mkpath("a"));
        Form1 form(m_services);
        withSaveDialog(form, [&](Form2& d) {
            QVERIFY(d.Dir1->setPath(dir.path()));
            QTreeWidgetItem* b = d.Dir1->itemFor(dir.filePath("b"));
            QVERIFY(b);
            QVERIFY(!d.Dir1->itemFor(dir.filePath("b/c"))); // read only when opened
            // With many folders beside ours (other tests' temporary ones too) "b" can lie below
            // the visible rows: bring it into view, as the user would, before clicking it.
            d.Dir1->scrollToItem(b);
            const QPoint at = d.Dir1->visualItemRect(b).center();
            if (gesture == "click") {
                QTest::mouseClick(d.Dir1->viewport(), Qt::LeftButton, {}, at);
                QCOMPARE(d.Dir1->currentItem(), b);
            } else if (gesture == "double") {
                // The single click first selects b, the way a user's double-click begins.
                QTest::mouseClick(d.Dir1->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(d.Dir1->viewport(), Qt::LeftButton, {}, at);
            } else {
                // Enter acts on the current item, so b is made current first.
                d.Dir1->setCurrentItem(b);
                QTest::keyClick(d.Dir1, Qt::Key_Return);
            }
            QCOMPARE(d.Dir1->path(), opens ? dir.filePath("b") : dir.path());
            if (opens) {
                QVERIFY(d.Dir1->itemFor(dir.filePath("b/c")));
                QCOMPARE(DirListBox::pathOf(d.Dir1->currentItem()), dir.filePath("b"));
            }
            QVERIFY(d.isVisible()); // Enter in the folder list is no default button
        });
        QVERIFY(answers.shown().empty());
    }

    // Hidden folders are listed only when they lie on the current path; hidden folders beside or
    // below it stay out.
    void hiddenFoldersShowOnlyOnTheCurrentPath() {
        QTemporaryDir dir;
        // mkpath creates every level, so .config and .config/app are both made along the way.
        for (const char* f : {"datos", ".cache", ".config/app/.git"})
            QVERIFY(QDir(dir.path()).mkpath(f));
        PrimeStore list;
        Form2 d(list, m_services);
        const auto shown = [&](const char* f) {
            return d.Dir1->itemFor(dir.filePath(f)) != nullptr;
        };
        QVERIFY(d.Dir1->setPath(dir.path()));
        QVERIFY(shown("datos") && !shown(".cache") && !shown(".config"));
        QVERIFY(d.Dir1->setPath(dir.filePath(".config/app"))); // inside a hidden folder
        // .config and app are shown because they lie on the current path, but .cache and app's own
        // .git are not on it.
        QVERIFY(shown("datos") && shown(".config") && shown(".config/app"));
        QVERIFY(!shown(".cache") && !shown(".config/app/.git"));
    }

    // setPath refuses a missing path, a file and an empty string, and keeps the folder it had.
    void folderListRefusesWhatItCannotOpen() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("file"), "x"));
        PrimeStore list;
        Form2 d(list, m_services);
        QVERIFY(d.Dir1->setPath(dir.path()));
        QVERIFY(!d.Dir1->setPath(dir.filePath("missing")));
        QVERIFY(!d.Dir1->setPath(dir.filePath("file")));
        QVERIFY(!d.Dir1->setPath(QString()));
        QCOMPARE(d.Dir1->path(), dir.path());
    }

    // --- the drive list ---

    // The folder list keeps the folder in use; the drive list stays where the user took it, and
    // the arrow keys go on from there.
    void unavailableDriveIsReportedAndArrowsGoOnFromIt() {
        const ScopedAnswers answers;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("next"));
        Form1 form(m_services);
        const DialogSession s = withSaveDialog(form, [&](Form2& d) {
            QVERIFY(d.Dir1->setPath(dir.path()));
            // "gone" does not exist and "next" does; they sit as the last two drives, so Down
            // moves from the first to the second.
            d.Drive1->addItem(dir.filePath("gone"));
            d.Drive1->addItem(dir.filePath("next"));
            // Picking the missing drive shows one error box, while the folder list stays where it
            // was and the drive list stays on the drive picked.
            d.Drive1->setCurrentIndex(d.Drive1->count() - 2);
            QCOMPARE(answers.shown().size(), size_t(1));
            QCOMPARE(answers.shown()[0].prompt, QStringLiteral("Unidad no disponible."));
            QCOMPARE(answers.shown()[0].style, 16);
            QCOMPARE(answers.shown()[0].title, QString());
            QCOMPARE(d.Dir1->path(), dir.path());
            QCOMPARE(d.Drive1->Drive(), dir.filePath("gone"));
            // Down starts from the drive the user picked, not from the folder list's drive, and
            // opens "next" without another box.
            QTest::keyClick(d.Drive1, Qt::Key_Down);
            QCOMPARE(d.Dir1->path(), dir.filePath("next"));
            QCOMPARE(answers.shown().size(), size_t(1));
        });
        QVERIFY(s.stayedOpen);
    }

    void choosingDriveMovesFolderListToItsRoot() {
        const ScopedAnswers answers;
        Form1 form(m_services);
        withSaveDialog(form, [&](Form2& d) {
            // showDrive changes the text without raising a change event, so no box and no folder
            // move follow.
            d.Drive1->showDrive(QStringLiteral("/elsewhere")); // shown quietly: no change event
            QVERIFY(answers.shown().empty());
            // A real change to the root drive moves the folder list to "/", and no box is shown.
            d.Drive1->setCurrentIndex(d.Drive1->findText("/"));
            QVERIFY(answers.shown().empty());
            QCOMPARE(d.Dir1->path(), QStringLiteral("/"));
        });
    }

    void mountTableGivesUserVolumes_data() {
        // Tables come in the mountinfo layout and the older mounts layout. The expected lists
        // always include "/", add the user's volumes, and leave system mounts out.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("volumes"); // home is /home/ana
        QTest::addColumn<QString>("drive");       // of the current folder
        const QByteArray desktop = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                   "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                                   "25 22 0:23 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                                   "27 22 0:25 / /run rw - tmpfs tmpfs rw\n"
                                   "29 27 0:50 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                                   "31 22 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
                                   "32 22 7:3 / /snap/core22/1122 ro - squashfs /dev/loop3 ro\n"
                                   "33 22 8:3 / /home rw - ext4 /dev/sda3 rw\n"
                                   "34 27 8:17 / /media/ana/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
                                   "35 27 8:33 / /run/media/ana/DISCO rw - exfat /dev/sdc1 rw\n"
                                   "36 22 0:60 / /mnt/nas rw - nfs4 nas:/export rw\n"
                                   "37 22 8:49 / /datos rw - ext4 /dev/sdd1 rw\n"
                                   "40 27 11:0 / /media/ana/CD ro - iso9660 /dev/sr0 ro\n";
        const QStringList user{
            "/", "/datos", "/home", "/media/ana/USB STICK", "/mnt/nas", "/run/media/ana/DISCO"};
        QTest::newRow("desktop: user volumes, no system mounts")
            << desktop << "/home/ana/docs" << user << "/home";
        // A current folder that lies on a system mount has that mount added to the list, and it is
        // taken as the drive.
        QTest::newRow("current folder on a system mount is listed")
            << desktop << "/run/user/1000/x" << user + QStringList{"/run/user/1000"}
            << "/run/user/1000";
        // Matching a mount point must stop at a path separator: /homes is not inside /home.
        QTest::newRow("a name that begins like a mount point is not on it")
            << desktop << "/homes/x" << user << "/";
        // In a container table, the bind of a single file is not listed, and /build falls on the
        // root.
        QTest::newRow("container: a partial table")
            << QByteArray("600 550 0:52 / / rw - overlay overlay rw,lowerdir=/l\n"
                          "603 600 8:1 /var/lib/c/hosts /etc/hosts rw - ext4 /dev/sda1 rw\n"
                          "604 600 8:1 /home/ana/src /work rw - ext4 /dev/sda1 rw\n")
            << "/build" << QStringList{"/", "/work"} << "/";
        // Octal escapes for space, backslash and tab are decoded. A mount point mounted on again
        // is left out, as the expected list shows.
        QTest::newRow("mounts layout, escaped names, a mount point mounted on again")
            << QByteArray("/dev/sda2 / ext4 rw 0 0\n"
                          "/dev/sdb1 /media/ana/Fotos\\0402024 vfat rw,nosuid 0 0\n"
                          "/dev/sdc1 /mnt/a\\134b\\011c ext4 rw 0 0\n"
                          "/dev/sdd1 /mnt/x ext4 rw 0 0\ntmpfs /mnt/x tmpfs rw 0 0\n")
            << "/media/ana/Fotos 2024/enero"
            << QStringList{"/", "/media/ana/Fotos 2024", "/mnt/a\\b\tc"} << "/media/ana/Fotos 2024";
        // The unreadable line is skipped, and the lines around it are still used.
        QTest::newRow("a line that can't be read is left out, not the table")
            << QByteArray("/dev/sda2 / ext4 rw 0 0\nnonsense\n/dev/sdb1 /mnt/usb vfat rw 0 0\n")
            << "/mnt/usb/x" << QStringList{"/", "/mnt/usb"} << "/mnt/usb";
    }
    void mountTableGivesUserVolumes() {
        QFETCH(QByteArray, table);
        QFETCH(QString, current);
        QFETCH(QStringList, volumes);
        QFETCH(QString, drive);
        // The same parsed table feeds both the list of volumes and the lookup of the current
        // folder's volume.
        const auto parsed = mounts::parse(table);
        QCOMPARE(DriveListBox::volumes(parsed, QStringLiteral("/home/ana"), current), volumes);
        QCOMPARE(mounts::volumeOf(current, parsed), drive);
    }

    // No drive is asked for its state until the user picks it; one that doesn't answer in time
    // is not ready, and is not asked again while its question is still out.
    void silentDriveIsNotReady() {
        const ScopedAnswers answers;
        const QString usb = QStringLiteral("/media/ana/USB");
        Services services = m_services;
        services.mounts = savekit::mountTable(savekit::mountLine(usb, "vfat", "/dev/sdb1"));
        // Releasing the promise at the end lets the held question's thread finish.
        std::promise<void> release; // the question ends with the test
        // The counter is shared through a shared_ptr and the gate through a shared future, both
        // captured by value, so the thread can outlive this scope.
        const auto asked = std::make_shared<std::atomic<int>>(0);
        // After 100 ms without an answer, the drive is reported as not ready.
        services.volumes.allowedMs = 100;
        // Runs on the asking thread for each root, and blocks only for the USB drive.
        services.volumes.before = [asked, usb,
                                   gate = release.get_future().share()](const QString& root) {
            if (root == usb) {
                ++*asked;
                gate.wait();
            }
        };
        PrimeStore list;
        Form2 d(list, services);
        // Building the dialog asks no drive anything.
        QCOMPARE(asked->load(), 0);
        // The USB drive is picked, then the root, then the USB drive again while its first
        // question is still out.
        for (const QString& pick : {usb, QStringLiteral("/"), usb}) {
            d.Drive1->setCurrentIndex(d.Drive1->findText(pick));
            QCOMPARE(d.Drive1->Drive(), pick);
        }
        // The second pick finds the first question still open and sends no new one, yet it still
        // reports the drive as not ready, so two boxes are shown.
        QCOMPARE(asked->load(), 1); // asked on its own thread, once
        QCOMPARE(answers.shown().size(), size_t(2));
        for (const auto& box : answers.shown())
            QCOMPARE(box.prompt, QStringLiteral("Unidad no disponible."));
        // Only the pick of the root moved the folder list; the USB picks did not.
        QCOMPARE(d.Dir1->path(), QStringLiteral("/"));
        release.set_value();
        // held clears once the released thread has finished with the drive.
        QTRY_VERIFY(!bounded::held(usb));
    }

    // Listing and opening folders never waits on a volume for longer than the time allowed, nor
    // sends a second thread after one still out, nor holds up the volume that a link lies on.
    void silentVolumeNeverHoldsTheFolderList_data() {
        QTest::addColumn<QString>("open"); // below the test's folder, whose "vol" is silent
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("expand"); // then the folder expanded in the tree
        QTest::newRow("the volume") << "vol" << false << "";
        QTest::newRow("a folder on it") << "vol/sub" << false << "";
        QTest::newRow("a link into it") << "home/enlace" << false << "";
        QTest::newRow("a folder holding a link into it, shown without the link")
            << "home" << true << "";
        QTest::newRow("the volume expanded in the tree") << "" << true << "vol";
    }
    // Each attempt must return within the allowance with the expected result, let the event loop
    // run while it waits, and never list the link into the silent volume.
    void silentVolumeNeverHoldsTheFolderList() {
        QFETCH(QString, open);
        QFETCH(bool, opens);
        QFETCH(QString, expand);
        QTemporaryDir dir;
        // The canonical path makes comparisons hold even when the temporary folder is reached
        // through a symlink.
        const QString base = QDir(dir.path()).canonicalPath();
        QVERIFY(QDir(base).mkpath("vol/sub") && QDir(base).mkpath("home"));
        QVERIFY(QFile::link(base + "/vol/sub", base + "/home/enlace"));
        // vol is made silent with a 100 ms allowance, and asked() counts how many questions
        // reached it.
        const SilentPlaces silent({base + "/vol"}, 100);
        Services services = m_services;
        services.mounts =
            savekit::mountTable(savekit::mountLine(base + "/vol", "vfat", "/dev/sdb1"));
        services.volumes = silent.limits();
        PrimeStore list;
        Form2 d(list, services);
        const QString before = d.Dir1->path();
        const QString target = QDir::cleanPath(base + '/' + open);
        // The second attempt checks that a question still out is not asked again: the count stays
        // at 1.
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool painted = false;
            // painted becomes true only if the event loop ran while setPath was waiting.
            QTimer::singleShot(0, &d, [&] { painted = true; });
            QCOMPARE(d.Dir1->setPath(target), opens);
            QCOMPARE(d.Dir1->path(), opens ? target : before);
            QVERIFY(!d.Dir1->itemFor(base + "/home/enlace"));
            if (!expand.isEmpty()) {
                QTreeWidgetItem* item = d.Dir1->itemFor(base + '/' + expand);
                QVERIFY(item);
                item->setExpanded(true);
                // Expanding the silent volume leaves it collapsed, with no children read.
                QVERIFY(!item->isExpanded() && item->childCount() == 0);
            }
            // Only the first attempt is required to have let the event loop run while it waited.
            if (attempt == 0)
                QVERIFY(painted); // the window went on while it waited
            QCOMPARE(silent.asked(), 1);
        }
        // The folder holding the link is on another volume, so it still opens.
        QVERIFY(d.Dir1->setPath(base + "/home")); // where the link lies still answers
    }

    // Opening a link that leads onto another volume moves both the tree's root and the drive list
    // to that volume, with no change event and so no box.
    void driveListFollowsTreeOntoAnotherVolume() {
        const ScopedAnswers answers;
        QTemporaryDir dir;
        const QString base = QDir(dir.path()).canonicalPath();
        QVERIFY(QDir(base).mkpath("vol/sub"));
        QVERIFY(QDir(base).mkpath("home"));
        QVERIFY(QFile::link(base + "/vol/sub", base + "/home/enlace"));
        Services services = m_services;
        services.mounts =
            savekit::mountTable(savekit::mountLine(base + "/vol", "vfat", "/dev/sdb1"));
        PrimeStore list;
        Form2 d(list, services);
        QVERIFY(d.Dir1->setPath(base + "/home"));
        QCOMPARE(d.Drive1->Drive(), QStringLiteral("/"));
        d.Dir1->setCurrentItem(d.Dir1->itemFor(base + "/home/enlace"));
        QTest::keyClick(d.Dir1, Qt::Key_Return); // the user opens the link
        QCOMPARE(d.Dir1->path(), base + "/vol/sub");
        QCOMPARE(d.Dir1->root(), base + "/vol");
        QCOMPARE(d.Drive1->Drive(), base + "/vol");
        QVERIFY(answers.shown().empty()); // the drive list followed without a change event
    }

    // --- the buttons ---

    void buttonCaptionStaysPutWhateverPictureSize() {
        // The caption must stay in the same place whether the picture is 16 or 10 pixels, and each
        // picture must be centred in the space above the caption.
        QWidget host;
        QImage shot[2];
        QRect caption[2], picture[2];
        for (int i : {0, 1}) {
            QPixmap red(16 - 6 * i, 16 - 6 * i); // 16 x 16, then 10 x 10
            red.fill(Qt::red);
            auto* b = static_cast<GraphicalButton*>(forms::graphicalButton(
                &host, "b", QStringLiteral("Cancelar"), red, {0, 0, 1335, 615}));
            b->setFont(forms::defaultFont());
            // Converting to RGB32 lets the pixels be compared directly with qRgb values.
            shot[i] = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
            caption[i] = b->captionRect();
            // The picture's bounds are the union of every pure red pixel found.
            for (int y = 0; y < shot[i].height(); ++y)
                for (int x = 0; x < shot[i].width(); ++x)
                    if (shot[i].pixel(x, y) == qRgb(255, 0, 0))
                        picture[i] |= QRect(x, y, 1, 1);
        }
        QCOMPARE(caption[0], caption[1]);
        // The region from the caption's top down to the bottom must be identical in both shots.
        const QRect below(0, caption[0].top(), shot[0].width(), shot[0].height());
        QCOMPARE(shot[0].copy(below), shot[1].copy(below)); // the caption is drawn alike
        QCOMPARE(picture[0].size(), QSize(16, 16));
        QCOMPARE(picture[1].size(), QSize(10, 10));
        // The space above the picture equals the space between the picture and the caption, and
        // the left and right margins match, each within 1 pixel.
        for (const QRect& p : picture) // centred in the space above the caption
            QVERIFY(qAbs(p.top() - (below.top() - 1 - p.bottom())) <= 1 &&
                    qAbs(p.left() - (below.width() - 1 - p.right())) <= 1);
    }
};

// QTEST_MAIN creates the application and runs every slot of SaveDialogTest, calling cleanup after
// each one.
QTEST_MAIN(SaveDialogTest)
#include "test_save_dialog.moc"
