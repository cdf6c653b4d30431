// The numbered text-file table and the list-file writer, below the dialog: byte layout,
// code page, the path rule, long lists, and putting a file back after a failed save.

#include "ErrorText.h"
#include "ListFile.h"
#include "PrimeStore.h"
#include "SaveKit.h"
#include "TextCoding.h"
#include "TextFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using files::readAll;
using files::writeFile;
using savekit::FileSizeLimit;

// Tests the numbered text-file table, the list-file name and path helpers, the block writer and
// the Spanish error texts, all against real files in temporary folders. A test opens a file by
// number with OpenAppend, which keeps a before record (whether the file existed and its length).
// It then writes bytes and ends with Close, CloseAll or Rollback, and Rollback and Restore use
// that record to cut the file back or delete it. The table is process-wide state shared by every
// test, so cleanup empties it after each one. Each data-driven pair has a _data slot that builds
// named rows and a slot that fetches them and compares.
class SaveFileTest : public QObject {
    Q_OBJECT
  private slots:
    // QtTest runs this after every test function; freeFileIsLowestUnusedNumber relies on it, since
    // it expects FreeFile to start at 1.
    void cleanup() {
        (void)textfiles::CloseAll(); // what a failed test left open
        QVERIFY(!textfiles::before(1));
    }

    // A separator is added only when the folder does not already end with one, so "/" plus "x"
    // gives "/x.txt" and "/tmp/a" plus "x" gives "/tmp/a/x.txt". ".txt" is appended to the name
    // exactly as typed, even when it is empty, has blanks or already ends in ".txt".
    void fullNameAppendsSeparatorOnlyWhenMissing_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Linux root gets no second /") << "/"
                                                     << "x" << QChar('/') << "/x.txt";
        QTest::newRow("Linux folder gets one /") << "/tmp/a"
                                                 << "x" << QChar('/') << "/tmp/a/x.txt";
        QTest::newRow("Windows drive root") << "C:\\"
                                            << "x" << QChar('\\') << "C:\\x.txt";
        QTest::newRow("Windows folder") << "C:\\Datos"
                                        << "x" << QChar('\\') << "C:\\Datos\\x.txt";
        QTest::newRow("empty name gives .txt") << "/tmp"
                                               << "" << QChar('/') << "/tmp/.txt";
        QTest::newRow("own extension gets a second")
            << "/tmp"
            << "lista.txt" << QChar('/') << "/tmp/lista.txt.txt";
        QTest::newRow("blanks kept as typed") << "/tmp"
                                              << " a b " << QChar('/') << "/tmp/ a b .txt";
    }
    void fullNameAppendsSeparatorOnlyWhenMissing() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QChar, separator);
        QFETCH(QString, expected);
        QCOMPARE(listfile::fullName(folder, name, separator), expected);
    }

    // Only a slash counts as a separator, so ".." and the empty name pass that check. Controls are
    // C0 characters, DEL and C1 (U+0085); accented letters and the no-break space U+00A0 are not.
    void namesWithSeparatorOrControlAreRecognised_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<bool>("control");
        QTest::newRow("plain") << "primos01" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("dots") << ".." << false << false;
        QTest::newRow("slash inside") << "a/b" << true << false;
        QTest::newRow("leading slash") << "/etc" << true << false;
        QTest::newRow("accents and blanks") << QStringLiteral("año 1\u00A0b") << false << false;
        QTest::newRow("newline") << "primos\n01" << false << true;
        QTest::newRow("CR LF at the end") << "primos01\r\n" << false << true;
        QTest::newRow("tab") << "a\tb" << false << true;
        QTest::newRow("escape") << "\x1b[0m" << false << true;
        QTest::newRow("DEL") << "a\x7f" << false << true;
        QTest::newRow("C1 next line") << QStringLiteral("a\u0085b") << false << true;
    }
    void namesWithSeparatorOrControlAreRecognised() {
        QFETCH(QString, name);
        QFETCH(bool, separator);
        QFETCH(bool, control);
        QCOMPARE(listfile::nameHasSeparator(name), separator);
        QCOMPARE(listfile::nameHasControl(name), control);
    }

    // C0 controls map to the control-picture block at U+2400 plus their code, so newline (0x0A)
    // becomes U+240A and tab (0x09) becomes U+2409. DEL becomes U+2421, and line separator,
    // paragraph separator and C1 characters become U+FFFD, so a shown path always stays on one
    // line.
    void oneLineShowsControlsBySymbols_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain path kept")
            << QStringLiteral("/tmp/año 1.txt") << QStringLiteral("/tmp/año 1.txt");
        QTest::newRow("newline and tab") << "a\nb\tc" << QStringLiteral("a\u240Ab\u2409c");
        // The explicit length 4 keeps the NUL byte; without it the string would end at the NUL.
        QTest::newRow("CR LF, NUL, DEL")
            << QString::fromLatin1("\r\n\0\x7f", 4) << QStringLiteral("\u240D\u240A\u2400\u2421");
        QTest::newRow("line and paragraph separators, C1")
            << QStringLiteral("a\u2028b\u2029c\u0085") << QStringLiteral("a\uFFFDb\uFFFDc\uFFFD");
    }
    void oneLineShowsControlsBySymbols() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(listfile::oneLine(text), shown);
    }

    // Letters shared with Latin-1 keep their code (é is 0xE9), the euro sign and curly quotes take
    // single bytes in 0x80–0x9F, and anything outside the code page, including zero-width space
    // and BOM, becomes '?'.
    void toAnsiUsesCodePage1252_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "---Tamizo, 07/12/2026---"
                               << QByteArray("---Tamizo, 07/12/2026---");
        QTest::newRow("latin accents") << QStringLiteral("dé ñ Ü") << QByteArray("d\xE9 \xF1 \xDC");
        QTest::newRow("euro and quotes")
            << QStringLiteral("€ ‘x’ …") << QByteArray("\x80 \x91x\x92 \x85");
        QTest::newRow("outside the code page") << QStringLiteral("a\u4E2Db") << QByteArray("a?b");
        QTest::newRow("invisible, outside the code page")
            << QStringLiteral("a\u200Bb\uFEFF") << QByteArray("a?b?");
        // Each of the 256 bytes read as code page 1252 and written again is itself.
        QByteArray all(256, 0);
        // The round trip through cp1252ToUtf8 and toAnsi must give back all 256 byte values
        // unchanged.
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        QTest::newRow("every byte, read and written again")
            << QString::fromStdString(textcoding::cp1252ToUtf8(all.toStdString())) << all;
    }
    void toAnsiUsesCodePage1252() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(textfiles::toAnsi(text), bytes);
    }

    // FreeFile returns the lowest number with no open file: 1 on an empty table, 3 once 1 and 2
    // are open, and 1 again after 1 is closed.
    void freeFileIsLowestUnusedNumber() {
        QTemporaryDir dir;
        QCOMPARE(textfiles::FreeFile().value(), 1);
        QVERIFY(textfiles::OpenAppend(1, dir.filePath("a")).ok());
        QVERIFY(textfiles::OpenAppend(2, dir.filePath("b")).ok());
        QCOMPARE(textfiles::FreeFile().value(), 3);
        QVERIFY(textfiles::Close(1).ok());
        QCOMPARE(textfiles::FreeFile().value(), 1);
        // An open on a number in use fails with EBUSY and must not create the file. A number above
        // kMaxNumber fails with EBADF, also without touching the disk.
        const auto again = textfiles::OpenAppend(2, dir.filePath("c"));
        QCOMPARE(again.code(), EBUSY);
        QVERIFY(!QFile::exists(dir.filePath("c")));
        QCOMPARE(textfiles::OpenAppend(textfiles::kMaxNumber + 1, dir.filePath("c")).code(), EBADF);
        QVERIFY(!QFile::exists(dir.filePath("c")));
        // Numbers still open are skipped, because reopening 2 would return EBUSY and fail the
        // check. Once all kMaxNumber numbers are open, FreeFile has nothing to give and reports
        // EMFILE.
        for (int n = 1; n <= textfiles::kMaxNumber; ++n)
            QVERIFY(textfiles::before(n) ||
                    textfiles::OpenAppend(n, dir.filePath(QString::number(n))).ok());
        QCOMPARE(textfiles::FreeFile().code(), EMFILE);
        QVERIFY(textfiles::CloseAll().ok());
        QCOMPARE(textfiles::FreeFile().value(), 1);
    }

    // A number that was never opened fails with EBADF in every operation and gains no before
    // record.
    void operationsOnClosedNumberFail() {
        QCOMPARE(textfiles::WriteBytes(7, "x").code(), EBADF);
        QCOMPARE(textfiles::Flush(7).code(), EBADF);
        QCOMPARE(textfiles::Rollback(7).code(), EBADF);
        QCOMPARE(textfiles::Close(7).code(), EBADF);
        QVERIFY(!textfiles::before(7));
    }

    // The existing "old\r\n" is recorded as existed with length 5. "año" encodes to 3 bytes, so
    // the appended line adds 5 more bytes after the old content.
    void writingAppendsAfterExistingContent() {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.txt");
        QVERIFY(writeFile(path, "old\r\n"));
        QVERIFY(textfiles::OpenAppend(1, path).ok());
        QCOMPARE(textfiles::before(1)->existed, true);
        QCOMPARE(textfiles::before(1)->length, 5);
        QVERIFY(textfiles::WriteBytes(1, textfiles::toAnsi(u"año") + "\r\n").ok());
        QVERIFY(textfiles::Flush(1).ok());
        QVERIFY(textfiles::CloseAll().ok());
        QCOMPARE(readAll(path), QByteArray("old\r\na\xF1o\r\n"));
    }

    // Rollback truncates to the recorded length, dropping the unfinished write, and frees the
    // number.
    void rollbackCutsExistingFileBackToItsLength() {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.txt");
        QVERIFY(writeFile(path, "keep me\r\n"));
        QVERIFY(textfiles::OpenAppend(1, path).ok());
        QVERIFY(textfiles::WriteBytes(1, "half a blo").ok());
        QVERIFY(textfiles::Rollback(1).ok());
        QVERIFY(!textfiles::before(1));
        QCOMPARE(readAll(path), QByteArray("keep me\r\n"));
    }

    // When the open created the file, before records existed as false, and Rollback deletes the
    // file instead of truncating it.
    void rollbackRemovesFileTheOpenCreated() {
        QTemporaryDir dir;
        const QString path = dir.filePath("new.txt");
        QVERIFY(textfiles::OpenAppend(1, path).ok());
        QCOMPARE(textfiles::before(1)->existed, false);
        QVERIFY(textfiles::WriteBytes(1, "partial").ok());
        QVERIFY(textfiles::Rollback(1).ok());
        QVERIFY(!QFileInfo::exists(path));
    }

    void restoreAfterCloseCutsBackOrRemoves() {
        QTemporaryDir dir;
        const QString old = dir.filePath("old.txt"), fresh = dir.filePath("fresh.txt");
        QVERIFY(writeFile(old, "abc"));
        QVERIFY(textfiles::OpenAppend(1, old).ok());
        QVERIFY(textfiles::OpenAppend(2, fresh).ok());
        // The records are copied because before(n) gives nothing once the numbers are closed.
        // Restore works from the record alone, cutting old.txt back to its 3 bytes and deleting
        // fresh.txt.
        const auto b1 = *textfiles::before(1), b2 = *textfiles::before(2);
        QVERIFY(textfiles::WriteBytes(1, "defg").ok());
        QVERIFY(textfiles::WriteBytes(2, "xyz").ok());
        QVERIFY(textfiles::CloseAll().ok());
        QVERIFY(textfiles::Restore(b1).ok());
        QVERIFY(textfiles::Restore(b2).ok());
        QCOMPARE(readAll(old), QByteArray("abc"));
        QVERIFY(!QFileInfo::exists(fresh));
    }

    // Opening through a link whose target is missing creates the target. Rollback deletes only
    // that created target and leaves the link in place.
    void openThroughDanglingLinkCreatesTargetAndRollbackRemovesOnlyIt() {
        QTemporaryDir dir;
        const QString link = dir.filePath("link.txt"), target = dir.filePath("target.txt");
        QVERIFY(QFile::link(target, link));
        QVERIFY(textfiles::OpenAppend(1, link).ok());
        QVERIFY(textfiles::WriteBytes(1, "x").ok());
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(textfiles::Rollback(1).ok());
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // Another open of the same file (another copy of the program) holds its lock: the open waits
    // for it, and gives up when it is kept (the dialog's fault table has that case).
    void openWaitsForAnotherWritersLock() {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.txt");
        QVERIFY(writeFile(path, "first\r\n"));
        // A raw descriptor takes an exclusive flock, as another copy of the program writing the
        // same file would.
        const int other = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX), 0);
        // After 300 ms the thread appends 7 bytes and closes the descriptor, which releases the
        // lock that OpenAppend is waiting for.
        std::thread writer([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            (void)!::write(other, "other\r\n", 7);
            ::close(other);
        });
        // OpenAppend returns only after the lock is free, so the length it records is 7 + 7 = 14,
        // not the 7 bytes present when it started.
        const sys::Status opened = textfiles::OpenAppend(1, path);
        writer.join();
        QVERIFY(opened.ok());
        QCOMPARE(textfiles::before(1)->length, 14); // measured once the other had finished
        QVERIFY(textfiles::WriteBytes(1, "ours").ok());
        // Rolling back to 14 removes only "ours"; the other writer's line stays in the file.
        QVERIFY(textfiles::Rollback(1).ok());
        QCOMPARE(readAll(path), QByteArray("first\r\nother\r\n"));
    }

    // Each errno has its own Spanish sentence. The EWOULDBLOCK and ENOTSUP rows rely on those
    // names sharing a value with EAGAIN and EOPNOTSUPP, and an unknown code falls back to a
    // sentence that gives the number.
    void systemErrorsAreGivenInSpanish_data() {
        QTest::addColumn<int>("errnum");
        QTest::addColumn<QString>("text");
        QTest::newRow("EACCES") << EACCES << "No tiene permiso para hacerlo.";
        QTest::newRow("ENOSPC") << ENOSPC << "No queda espacio libre en el disco.";
        QTest::newRow("EROFS") << EROFS << "El disco o la carpeta es de solo lectura.";
        QTest::newRow("ENAMETOOLONG")
            << ENAMETOOLONG << "El nombre del archivo o de la ruta es demasiado largo.";
        QTest::newRow("EWOULDBLOCK is EAGAIN")
            << EWOULDBLOCK
            << "Otro programa está escribiendo en el archivo; inténtelo de nuevo cuando termine.";
        QTest::newRow("ENOTSUP is EOPNOTSUPP") << ENOTSUP << "Es un socket, no un archivo normal.";
        QTest::newRow("not in the table") << 9999 << "Error del sistema número 9999.";
    }
    void systemErrorsAreGivenInSpanish() {
        QFETCH(int, errnum);
        QFETCH(QString, text);
        QCOMPARE(systemErrorText(errnum), text);
    }

    // None of these errors may get the fallback text, and the set size equal to the number of
    // codes proves that no two of them share a sentence.
    void everyErrorOfSavingHasWordsOfItsOwn() {
        const int codes[] = {EACCES,  EPERM,  ENOSPC,       EDQUOT, EROFS,      ENOENT,
                             ENOTDIR, EISDIR, ENAMETOOLONG, EEXIST, EIO,        EFBIG,
                             ELOOP,   EMFILE, ENFILE,       EBUSY,  ENXIO,      ETXTBSY,
                             EINVAL,  EAGAIN, EBADF,        ESPIPE, EOPNOTSUPP, ENODEV};
        QSet<QString> texts;
        for (const int e : codes) {
            const QString t = systemErrorText(e);
            QVERIFY2(!t.startsWith(QStringLiteral("Error del sistema")), qPrintable(t));
            texts.insert(t);
        }
        QCOMPARE(texts.size(), int(std::size(codes)));
    }

    // A device is refused at the open (the fault table of the dialog has the other kinds).
    void openRefusesDeviceAndKeepsNumberFree() {
        // The link points at a device, and OpenAppend refuses it with ENODEV. Number 1 stays free
        // and the link itself is not changed.
        QTemporaryDir dir;
        const QString link = dir.filePath("full.txt");
        QVERIFY(QFile::link("/dev/full", link));
        const auto s = textfiles::OpenAppend(1, link);
        QCOMPARE(s.code(), ENODEV);
        QVERIFY(!textfiles::before(1));
        QCOMPARE(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/full"));
    }

    // --- the writer ---

    void blockIsHeaderThenEveryItemWithCrLf_data() {
        // The header is "---Tamizo, <date>---". Items follow in list order as unsigned decimals
        // with no sorting and no removal of duplicates, each ending in CR LF, so an empty list
        // writes the header alone. 4294967295, the largest quint32, prints without a sign or
        // wraparound.
        QTest::addColumn<QList<quint32>>("items");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray h = "---Tamizo, 07/12/2026---\r\n";
        QTest::newRow("empty list: header only") << QList<quint32>{} << h;
        QTest::newRow("the starting list") << QList<quint32>{1} << h + "1\r\n";
        QTest::newRow("limit 30") << QList<quint32>{1, 1, 3, 5, 7, 11, 13, 17, 19, 23, 29}
                                  << h + "1\r\n1\r\n3\r\n5\r\n7\r\n11\r\n13\r\n17\r\n19\r\n23\r\n"
                                         "29\r\n";
        QTest::newRow("verbatim: unsorted, repeated, extremes")
            << QList<quint32>{9, 0, 9, 4294967295u} << h + "9\r\n0\r\n9\r\n4294967295\r\n";
    }
    void blockIsHeaderThenEveryItemWithCrLf() {
        QFETCH(QList<quint32>, items);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.txt");
        QVERIFY(textfiles::OpenAppend(1, path).ok());
        PrimeStore list;
        for (const quint32 v : items)
            QVERIFY(list.append(v));
        QVERIFY(listfile::writeBlock(1, QStringLiteral("07/12/2026"), list).ok());
        QVERIFY(textfiles::CloseAll().ok());
        QCOMPARE(readAll(path), expected);
    }

    // The date goes through the same code page as all other text, so "é" becomes the single byte
    // 0xE9.
    void headerDateIsWrittenInCodePage1252() {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.txt");
        QVERIFY(textfiles::OpenAppend(1, path).ok());
        QVERIFY(listfile::writeBlock(1, QStringLiteral("7 déc. 2026"), PrimeStore()).ok());
        QVERIFY(textfiles::CloseAll().ok());
        // The literal is split so that "c" is not read as part of the \xE9 hex escape.
        QCOMPARE(readAll(path), QByteArray("---Tamizo, 7 d\xE9"
                                           "c. 2026---\r\n"));
    }

    // The old sizes put the start of the block at offsets 0, 1, one short of kDirectBlock, exactly
    // kDirectBlock, and three blocks plus 1234. This tries the head, whole-block and tail split at
    // each kind of alignment.
    void longListIsWrittenWholeAsTheListShowsIt_data() {
        // Whole blocks go past the cache, the rest the ordinary way: wherever the file ended.
        QTest::addColumn<int>("before");
        QTest::newRow("a new file") << 0;
        QTest::newRow("one byte before") << 1;
        QTest::newRow("a block less one before") << int(textfiles::kDirectBlock) - 1;
        QTest::newRow("a whole block before") << int(textfiles::kDirectBlock);
        QTest::newRow("three blocks and some before") << 3 * int(textfiles::kDirectBlock) + 1234;
    }
    void longListIsWrittenWholeAsTheListShowsIt() {
        // Longer than 32767 items and several buffers long; every line must be the item's own text.
        QFETCH(int, before);
        PrimeStore list;
        // The largest value, 399999 × 10737 + 6 = 4294789269, still fits in a quint32. Lines
        // therefore run up to ten digits and no product wraps.
        for (quint32 v = 0; v < 400000; ++v)
            QVERIFY(list.append(v * 10737u + (v % 7)));
        QTemporaryDir dir;
        const QString path = dir.filePath("long.txt");
        const QByteArray old(before, 'x');
        QVERIFY(before == 0 || writeFile(path, old));
        QVERIFY(textfiles::OpenAppend(1, path).ok());
        QVERIFY(listfile::writeBlock(1, QStringLiteral("d"), list).ok());
        QVERIFY(textfiles::CloseAll().ok());
        QByteArray expected = old + "---Tamizo, d---\r\n";
        for (qint64 j = 0; j < list.size(); ++j)
            expected += QByteArray::number(list.at(j)) + "\r\n";
        // This checks the test itself: the expected output must span more than three chunks, or
        // the writer's chunk loop would never repeat.
        QVERIFY(expected.size() > 3 * listfile::kChunkBytes);
        const QByteArray got = readAll(path);
        // Comparing sizes first gives a short failure message. The full comparison then catches
        // any line that differs.
        QCOMPARE(got.size(), expected.size());
        QVERIFY(got == expected);
    }

    // The list of odd numbers below 5000 has 2500 items, enough to reach both places the limit is
    // set to cut.
    void writerReportsFailureAndRollbackRestoresFile_data() {
        // How far the file-size limit lets the block go before it fails it.
        QTest::addColumn<int>("through");
        QTest::newRow("in the part before the first block boundary") << 100;
        QTest::newRow("in the whole blocks written past the cache") << 10000;
    }
    void writerReportsFailureAndRollbackRestoresFile() {
        QFETCH(int, through);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.txt");
        const QByteArray old = "---Tamizo, antes---\r\n1\r\n";
        QVERIFY(writeFile(path, old));
        PrimeStore list;
        for (quint32 v = 1; v < 5000; v += 2)
            QVERIFY(list.append(v));
        QVERIFY(textfiles::OpenAppend(1, path).ok());
        sys::Status s;
        {
            // The limit lives only inside this scope, so it covers writeBlock and is gone before
            // Rollback truncates the file.
            FileSizeLimit limit(old.size() + through);
            s = listfile::writeBlock(1, QStringLiteral("d"), list);
        }
        QCOMPARE(s.code(), EFBIG);
        // The file keeps exactly the bytes the limit allowed, showing that the writer reached the
        // disk before failing. Rollback then cuts it back to the old content.
        QCOMPARE(QFileInfo(path).size(), old.size() + through); // the part that got through
        QVERIFY(textfiles::Rollback(1).ok());
        QCOMPARE(readAll(path), old);
    }
};

// QTEST_MAIN supplies main, which runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(SaveFileTest)
#include "test_save_file.moc"
