// The system side of the About box: the hive parser, the registry functions over a hive file
// (return codes, access rights, handles), the program launcher with real processes, and the
// file-existence lookup.

#include "FileLookup.h"
#include "Launcher.h"
#include "RegHive.h"
#include "SystemSeams.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <random>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace registry;
using files::readAll;
using files::writeRecorder;

namespace {
// The full path of the MSINFO key, with the long root name, under which most hives in these tests
// write. Lookups name the same key without its root, as k does below.
const QByteArray kMsinfo = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

// Copies a std::string_view into a QByteArray by its explicit length, so embedded NULs survive the
// comparison, such as the one the parser appends to string data.
QByteArray bytes(std::string_view s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}
} // namespace

// Every slot builds its files in m_dir, which lasts for the whole run. Rows and slots therefore
// write over the same names, such as system.reg and rec.sh, and each row recreates what it needs.
class TestAboutRegistry : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

  private slots:
    // Runs after every test function and every data row. It fails the row if any registry handle
    // is still open, which is why each test closes what it opened, even on the expected paths.
    void cleanup() { QCOMPARE(openKeyCount(), 0); }

    // --- the parser ---
    void parserReadsValues_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("data");
        // The two headers the parser accepts. Each opens the MSINFO section, so the rows only
        // append value lines.
        const QByteArray h4 = "REGEDIT4\n\n[" + kMsinfo + "]\n";
        const QByteArray h5 = "Windows Registry Editor Version 5.00\n\n[" + kMsinfo + "]\n";
        // The same key relative to the local-machine root, which is how lookups name it.
        const QByteArray k = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
        // Type 1 is the string type, and its data carries a trailing NUL, so "/opt/x" is 6
        // characters and 7 bytes.
        QTest::newRow("string gets its NUL")
            << h4 + "\"PATH\"=\"/opt/x\"\n"
            << k << QByteArray("PATH") << true << 1 << QByteArray("/opt/x\0", 7);
        QTest::newRow("version 5.00 header")
            << h5 + "\"PATH\"=\"a\"\n"
            << k << QByteArray("PATH") << true << 1 << QByteArray("a\0", 2);
        // In the file the value reads C:\\a \"b\". Each doubled backslash and each backslash-quote
        // loses its escape, leaving 8 characters plus the NUL: 9 bytes.
        QTest::newRow("escaped backslash and quote")
            << h4 + "\"P\"=\"C:\\\\a \\\"b\\\"\"\n"
            << k << QByteArray("P") << true << 1 << QByteArray("C:\\a \"b\"\0", 9);
        // A backslash before a character that is no escape is kept as written, so \d stays two
        // characters.
        QTest::newRow("lone backslash kept")
            << h4 + "\"P\"=\"C:\\dir\"\n"
            << k << QByteArray("P") << true << 1 << QByteArray("C:\\dir\0", 7);
        // Type 4 is a 32-bit number stored low byte first, so 0000001a becomes the bytes 1a 00 00
        // 00.
        QTest::newRow("dword little-endian")
            << h4 + "\"D\"=dword:0000001a\n"
            << k << QByteArray("D") << true << 4 << QByteArray("\x1a\0\0\0", 4);
        // Nine hex digits do not fit in 32 bits, so the value is dropped rather than cut short.
        QTest::newRow("dword too long") << h4 + "\"D\"=dword:100000000\n"
                                        << k << QByteArray("D") << false << 0 << QByteArray();
        // A trailing backslash joins the next line, and the leading blanks of that line are
        // skipped. Type 3 keeps the bytes as listed.
        QTest::newRow("hex over continued lines")
            << h4 + "\"B\"=hex:01,02,\\\n  03,ff\n"
            << k << QByteArray("B") << true << 3 << QByteArray("\x01\x02\x03\xff", 4);
        // In a REGEDIT4 file the hex(2) bytes are kept one for one, so 25,41,25,00 are %A% and a
        // NUL.
        QTest::newRow("hex(2) raw in REGEDIT4")
            << h4 + "\"E\"=hex(2):25,41,25,00\n"
            << k << QByteArray("E") << true << 2 << QByteArray("%A%\0", 4);
        // In a 5.00 file the hex(1) bytes are UTF-16 little-endian and are stored as UTF-8. The
        // pair f1,00 is U+00F1, written c3 b1, and 62,00 is b. No NUL is added because the bytes
        // held none.
        QTest::newRow("hex(1) UTF-16 in 5.00") << h5 + "\"S\"=hex(1):f1,00,62,00\n"
                                               << k << QByteArray("S") << true << 1
                                               << QByteArray("\xc3\xb1"
                                                             "b");
        // Three bytes do not make whole UTF-16 units, so the value is rejected.
        QTest::newRow("hex(1) odd UTF-16 is bad")
            << h5 + "\"S\"=hex(1):61,00,62\n"
            << k << QByteArray("S") << false << 0 << QByteArray();
        // An empty byte list gives a value of zero bytes, and no NUL is appended to it.
        QTest::newRow("empty hex is no bytes") << h4 + "\"Z\"=hex(1):\n"
                                               << k << QByteArray("Z") << true << 1 << QByteArray();
        // The @ sign names the default value, which is looked up with the empty name.
        QTest::newRow("default value") << h4 + "@=\"d\"\n"
                                       << k << QByteArray("") << true << 1 << QByteArray("d\0", 2);
        // Key paths and value names match without case, whichever side holds the capitals.
        QTest::newRow("names without case")
            << h4 + "\"Path\"=\"v\"\n"
            << QByteArray("software\\MICROSOFT\\shared tools\\msinfo") << QByteArray("PATH") << true
            << 1 << QByteArray("v\0", 2);
        // HKLM is accepted as the root in the same way as the full root name.
        QTest::newRow("HKLM abbreviation")
            << QByteArray("REGEDIT4\n[HKLM\\A]\n\"v\"=\"1\"\n") << QByteArray("A")
            << QByteArray("v") << true << 1 << QByteArray("1\0", 2);
        // Without a header line the whole text yields an empty hive.
        QTest::newRow("no header: empty") << QByteArray("[" + kMsinfo + "]\n\"PATH\"=\"x\"\n") << k
                                          << QByteArray("PATH") << false << 0 << QByteArray();
        // Only the two exact header lines count, and REGEDIT5 is neither of them.
        QTest::newRow("wrong header: empty")
            << QByteArray("REGEDIT5\n[" + kMsinfo + "]\n\"PATH\"=\"x\"\n") << k
            << QByteArray("PATH") << false << 0 << QByteArray();
        // A section line without its closing bracket opens no key, so the values that follow
        // belong to none.
        QTest::newRow("unclosed section hides values")
            << QByteArray("REGEDIT4\n[" + kMsinfo + "\n\"PATH\"=\"x\"\n") << k << QByteArray("PATH")
            << false << 0 << QByteArray();
        // Only sections under the local-machine root enter the hive, so the same key name under
        // another root is not found.
        QTest::newRow("other root is not this hive")
            << QByteArray("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\"\n") << QByteArray("A")
            << QByteArray("v") << false << 0 << QByteArray();
        // A value assigned =- is deleted, here after being set earlier in the same key.
        QTest::newRow("deleted value") << h4 + "\"v\"=\"x\"\n\"v\"=-\n"
                                       << k << QByteArray("v") << false << 0 << QByteArray();
        // A second assignment replaces the first. Names compare without case, so "V" overwrites
        // "v".
        QTest::newRow("later value wins")
            << h4 + "\"v\"=\"x\"\n\"V\"=\"y\"\n"
            << k << QByteArray("v") << true << 1 << QByteArray("y\0", 2);
        // A malformed line, here because zz is no hex byte, is skipped on its own, and parsing
        // goes on with the next line.
        QTest::newRow("bad line spares the next")
            << h4 + "\"a\"=hex:1,zz\n\"b\"=\"ok\"\n"
            << k << QByteArray("b") << true << 1 << QByteArray("ok\0", 3);
        // The malformed value itself is not stored, not even in part.
        QTest::newRow("bad line is missing") << h4 + "\"a\"=hex:1,zz\n\"b\"=\"ok\"\n"
                                             << k << QByteArray("a") << false << 0 << QByteArray();
        // Any text after the closing quote makes the whole line malformed.
        QTest::newRow("text after string is bad")
            << h4 + "\"a\"=\"x\" y\n"
            << k << QByteArray("a") << false << 0 << QByteArray();
        // A CR before each LF is dropped, and a line starting with ; is a comment.
        QTest::newRow("CRLF lines and comments")
            << QByteArray("REGEDIT4\r\n; note\r\n[" + kMsinfo + "]\r\n\"PATH\"=\"x\"\r\n") << k
            << QByteArray("PATH") << true << 1 << QByteArray("x\0", 2);
        // The UTF-8 byte-order mark is skipped, and ñ passes through unchanged as c3 b1.
        QTest::newRow("UTF-8 byte-order mark")
            << QByteArray("\xEF\xBB\xBF") + h4 + "\"P\"=\"Año\"\n"
            << k << QByteArray("P") << true << 1 << QByteArray("A\xc3\xb1o\0", 5);
        // A text that is not valid UTF-8 throughout is code page 1252.
        QTest::newRow("UTF-8 text")
            << h4 + "\"P\"=\"/opt/año/música\"\n"
            << k << QByteArray("P") << true << 1 << QByteArray("/opt/año/música") + '\0';
        // The single bytes F1 and FA are not valid UTF-8, so the text is read as cp1252. It comes
        // out as the same UTF-8 as the row above.
        QTest::newRow("cp1252 text")
            << h4 + "\"P\"=\"/opt/a\xF1o/m\xFAsica\"\n"
            << k << QByteArray("P") << true << 1 << QByteArray("/opt/año/música") + '\0';
        // 0x80 becomes the euro sign and 0x9F becomes Ÿ. The bytes 0x81, 0x8D, 0x8F, 0x90 and
        // 0x9D, which cp1252 leaves unassigned, become the control code points of the same number.
        QTest::newRow("cp1252 from 0x80 and the undefined bytes")
            << h4 + "\"P\"=\"\x80\x81\x8D\x8F\x90\x9D\x9F\x99\xA0\xFF\"\n"
            << k << QByteArray("P") << true << 1
            << QString::fromUtf16(u"€\u0081\u008D\u008F\u0090\u009DŸ™\u00A0ÿ").toUtf8() + '\0';
        // The cut sequence E2 82 in a trailing comment is invalid UTF-8, so the whole text is read
        // as cp1252. The two bytes C3 B1 of ñ then become Ã and ±, written C3 83 C2 B1.
        QTest::newRow("one bad byte makes the whole text cp1252")
            << h4 + "\"P\"=\"ñ\"\n; cut \xE2\x82" << k << QByteArray("P") << true << 1
            << QByteArray("\xC3\x83\xC2\xB1\0", 5);
        // C0 AF is an overlong encoding, which the UTF-8 check rejects, so the bytes read as the
        // cp1252 characters À and ¯.
        QTest::newRow("overlong UTF-8 is cp1252")
            << h4 + "\"P\"=\"\xC0\xAF\"\n"
            << k << QByteArray("P") << true << 1 << QByteArray("À¯") + '\0';
        // ED A0 80 would encode a surrogate, which UTF-8 forbids. It falls back to cp1252 and
        // gives í, a no-break space and €.
        QTest::newRow("UTF-8 surrogate is cp1252")
            << h4 + "\"P\"=\"\xED\xA0\x80\"\n"
            << k << QByteArray("P") << true << 1 << QByteArray("í\u00A0€") + '\0';
        // The byte-order mark does not force UTF-8. With the invalid F1 the text is still cp1252,
        // and ñ comes out as c3 b1 all the same.
        QTest::newRow("UTF-8 byte-order mark on cp1252 text")
            << QByteArray("\xEF\xBB\xBF") + h4 + "\"P\"=\"A\xF1o\"\n"
            << k << QByteArray("P") << true << 1 << QByteArray("A\xc3\xb1o\0", 5);
    }
    // Parses the row's text and looks the value up. It compares type and raw bytes only when the
    // row expects a value.
    void parserReadsValues() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, name);
        QFETCH(bool, found);
        // toStdString copies by length, so any NULs in the text reach the parser.
        const RegHive hive = RegHive::parse(text.toStdString());
        const RegValue* v = hive.value(key.toStdString(), name.toStdString());
        QCOMPARE(v != nullptr, found);
        // A missing value has no type or data to compare, so the row ends here.
        if (!v)
            return;
        QTEST(int(v->type), "type");
        QTEST(bytes(v->data), "data");
    }

    // A text that starts with FF FE is read as UTF-16 little-endian, and its strings are stored as
    // UTF-8.
    void parserReadsUtf16Files() {
        const QString text = "Windows Registry Editor Version 5.00\r\n\r\n[" + QString(kMsinfo) +
                             "]\r\n\"PATH\"=\"/opt/información\"\r\n";
        QByteArray file("\xFF\xFE", 2);
        // Appends the UTF-16 code units as raw bytes, two per QChar, after the FF FE mark.
        file += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        const RegHive hive = RegHive::parse(file.toStdString());
        const RegValue* v = hive.value("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH");
        QVERIFY(v);
        // The stored data ends in the NUL added to strings, so it decodes with a trailing
        // QChar(0).
        QCOMPARE(QString::fromUtf8(bytes(v->data)), QString("/opt/información") + QChar(0));
    }

    // A section creates its own key and every ancestor of that key, but nothing below it and
    // nothing beside it.
    void parserImpliesParentKeysOnly() {
        const RegHive hive =
            RegHive::parse("REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\B\\C]\n[HKLM\\X\\Y Z!]\n");
        // The empty path is the hive's root, which exists once any section does.
        QVERIFY(hive.hasKey(""));
        // Ancestors are found without case, like any other key.
        QVERIFY(hive.hasKey("a\\b"));
        QVERIFY(hive.hasKey("A\\B\\C"));
        QVERIFY(!hive.hasKey("A\\B\\C\\D"));
        // A path with an empty component matches no key.
        QVERIFY(!hive.hasKey("A\\\\B"));
        // B exists only as a child of A, never at the top level.
        QVERIFY(!hive.hasKey("B"));
        QVERIFY(hive.hasKey("x"));
        QVERIFY(!hive.hasKey("X\\Y")); // a name that only begins another one's
        // "Y Z!" is a single name, so its prefix "Y Z" is not a key.
        QVERIFY(!hive.hasKey("X\\Y Z"));
    }

    // Every prefix and many damaged copies of a hive parse without a crash, and a damaged
    // copy never invents a key that the text does not name.
    void parserSurvivesDamagedText() {
        // A hive that uses most of the syntax: escapes, a continued hex line, a dword, a default
        // value with an unusual hex type, and a second section.
        const std::string good =
            "Windows Registry Editor Version 5.00\r\n[" + kMsinfo.toStdString() +
            "]\r\n\"PATH\"=\"C:\\\\x \\\"y\\\"\"\r\n\"B\"=hex(7):41,00,\\\r\n  00,00\r\n"
            "\"D\"=dword:ffffffff\r\n@=hex(1234abcd):01\r\n[HKLM\\Z]\r\n";
        // Tries every cut from the empty text to the whole, including cuts inside escapes,
        // continuations and CRLF pairs. Parsing only has to return.
        for (std::size_t n = 0; n <= good.size(); ++n)
            RegHive::parse(std::string_view(good).substr(0, n));
        // A fixed seed produces the same damaged copies on every run.
        std::mt19937 rng(12345);
        // The alphabet holds characters the syntax gives meaning to, plus the two bytes of a
        // UTF-16 mark. Subtracting 1 from sizeof leaves out the terminating NUL.
        const char alphabet[] = "[]\\\"=,:@-()\r\n hexdword0f\xFF\xFE";
        int keysSeen = 0;
        // Makes 3000 copies, each with four random bytes overwritten, so the text length never
        // changes.
        for (int round = 0; round < 3000; ++round) {
            std::string text = good;
            for (int k = 0; k < 4; ++k)
                text[rng() % text.size()] = alphabet[rng() % (sizeof alphabet - 1)];
            const RegHive hive = RegHive::parse(text);
            // The alphabet has no Z and the text has only one, so no damaged copy can spell ZZ.
            // Finding that key would mean the parser invented it.
            QVERIFY(!hive.hasKey("ZZ"));
            // Counts the copies in which the key survived, adding 1 for each true hasKey.
            keysSeen += hive.hasKey("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
        }
        QVERIFY(keysSeen > 0); // the damage does not hide everything
    }

    // A hive's memory follows the size of its text, however deep its keys: it is parsed in a
    // child process whose data may grow by 16 times the text and a little more.
    void parserMemoryFollowsTheTextSize_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key"); // whose value "v" must be found
        // Repeats the component 510 times, so with the leading k-number component each key is 511
        // levels deep.
        const QByteArray deepTail = QByteArray("\\a").repeated(510);
        QByteArray deep = "REGEDIT4\n", many = "REGEDIT4\n[HKLM\\k]\n";
        // Appends sections, each a separate deep key with one value "v", until the text is within
        // 2 KiB of kMaxHiveFileBytes.
        for (int i = 0; deep.size() < qsizetype(kMaxHiveFileBytes) - 2048; ++i)
            deep += "[HKLM\\k" + QByteArray::number(i) + deepTail + "]\n\"v\"=\"x\"\n";
        // Adds short, mostly empty values to the single key k, named in base 36, until the text is
        // within 16 bytes of the limit. The value looked for is appended in the row.
        for (int i = 0; many.size() < qsizetype(kMaxHiveFileBytes) - 16; ++i)
            many += "\"" + QByteArray::number(i, 36) + "\"=\"\"\n";
        // Looks up k0 followed by the deep tail, which is the first section written.
        QTest::newRow("4 MiB of keys 511 levels deep") << deep << "k0" + deepTail;
        QTest::newRow("4 MiB of short values") << many + "\"v\"=\"x\"\n" << QByteArray("k");
    }
    void parserMemoryFollowsTheTextSize() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer's shadow memory takes more than any limit would allow");
#endif
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        const std::string hiveText = text.toStdString();
        const std::string path = key.toStdString();
        // The data segment (heap and private writable mappings), sixth in statm, in pages.
        QFile statm("/proc/self/statm");
        QVERIFY(statm.open(QIODevice::ReadOnly));
        // statm counts in pages, and field index 5 is the data size. Multiplying by the page size
        // gives bytes.
        const rlim_t now = statm.readAll().split(' ').value(5).toULongLong() * ::getpagesize();
        QVERIFY(now > 0);
        // The allowance is current data plus 16 bytes per text byte plus 8 MiB. For a 4 MiB text
        // that is 72 MiB above what is already in use.
        const rlim_t limit = now + 16 * hiveText.size() + (8 << 20);
        // Forking keeps the limit out of the test process. The child inherits hiveText already
        // built, so only the parse counts against the allowance.
        const pid_t child = ::fork();
        if (child == 0) {
            // Sets the soft and hard limits alike, so the child cannot raise them again.
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_DATA, &r);
            try {
                // The lookup asks for "V" although the text wrote "v", so case folding is
                // exercised under the limit as well.
                const RegHive hive = RegHive::parse(hiveText);
                ::_exit(hive.value(path, "V") ? 0 : 1);
            } catch (const std::bad_alloc&) {
                ::_exit(2);
            }
        }
        // A negative result means no child was created.
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child ended by a signal, such as a crash, fails here instead of at the exit code.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // 1: value not found, 2: out of memory
    }

    // Names match alike under every locale, also where "I" is no upper-case "i".
    void namesMatchAlikeUnderATurkishLocale() {
        // Copies the current locale name because the pointer setlocale returns may be overwritten
        // by the next call.
        const QByteArray saved = std::setlocale(LC_ALL, nullptr);
        // Restores the locale on every exit, including a failed QVERIFY, so later tests run under
        // the previous locale.
        auto restore = qScopeGuard([&] { std::setlocale(LC_ALL, saved.constData()); });
        if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) {
            // Compiled into a folder of the test's own when the system lacks it.
            const QString dir = m_dir.filePath("locales");
            // Builds the locale into m_dir with localedef. LOCPATH points the C library there only
            // for the setlocale call, and the locale stays in effect once it is set.
            QDir().mkpath(dir);
            QProcess::execute("localedef", {"-i", "tr_TR", "-f", "UTF-8", dir + "/tr_TR.UTF-8"});
            qputenv("LOCPATH", QFile::encodeName(dir));
            const bool set = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
            qunsetenv("LOCPATH");
            QVERIFY2(set, "no tr_TR.UTF-8 locale");
        }
        // The section and value names are all lower case, including the i in every word, and are
        // looked up in capitals.
        const RegHive lower = RegHive::parse("REGEDIT4\n[hklm\\software\\microsoft\\shared "
                                             "tools\\msinfo]\n\"path\"=\"x\"\n");
        QVERIFY(lower.value("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH"));
        // The reverse case: capitals in the file and lower case in the lookup. A dword is used
        // here, so the type plays no part.
        const RegHive upper =
            RegHive::parse("REGEDIT4\n[" + kMsinfo.toStdString() + "]\n\"PATH\"=dword:1\n");
        QVERIFY(upper.value("software\\microsoft\\shared tools\\msinfo", "path"));
    }

    // --- the registry functions ---
    void missingHiveIsEmpty() {
        // none.reg is never written, so the hive file does not exist.
        const TestHive hive(m_dir.filePath("none.reg"));
        // A missing file reads as an empty hive, so SOFTWARE is not found even when 0x2003F is
        // asked.
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, 0x2003F, hive.path()).code(),
                 ERROR_FILE_NOT_FOUND);
        // The empty path opens the root even of an empty hive and yields a handle to query and
        // close.
        const auto h = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, hive.path());
        QCOMPARE(h.code(), ERROR_SUCCESS);
        // Null data with size 0 asks for type and size only. No value exists here.
        QCOMPARE(RegQueryValueExA(*h, "x", nullptr, nullptr, 0).code(), ERROR_FILE_NOT_FOUND);
        QCOMPARE(RegCloseKey(*h).code(), ERROR_SUCCESS);
    }

    void queryReportsCodesAndSizes() {
        const TestHive hive(m_dir.filePath("system.reg"));
        QVERIFY(hive.write("REGEDIT4\n[" + kMsinfo + "]\n\"PATH\"=\"abcdef\"\n"));
        const HKEY h =
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Shared Tools\\MSINFO", 0,
                          KEY_READ, hive.path())
                .value();
        // Null data and size 0 report only the type and the size needed. The size is 7: six
        // characters plus the NUL.
        const auto info = RegQueryValueExA(h, "path", nullptr, nullptr, 0);
        QCOMPARE(info.code(), ERROR_SUCCESS);
        QCOMPARE(info->size, DWORD(7));
        QCOMPARE(info->type, REG_SZ);

        // Fills the buffer with x so that any write on failure or past the data shows.
        unsigned char buf[8];
        std::memset(buf, 'x', sizeof buf);
        // One byte short.
        QCOMPARE(RegQueryValueExA(h, "PATH", nullptr, buf, 6).code(), ERROR_MORE_DATA);
        QCOMPARE(buf[0], 'x'); // untouched
        // 8 bytes is one more than needed. The reported size stays 7, and buf[7] keeps its x.
        const auto read = RegQueryValueExA(h, "PATH", nullptr, buf, 8);
        QCOMPARE(read.code(), ERROR_SUCCESS);
        QCOMPARE(read->size, DWORD(7));
        QCOMPARE(read->type, REG_SZ);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf), 7), QByteArray("abcdef\0", 7));
        QCOMPARE(buf[7], 'x');

        QCOMPARE(RegQueryValueExA(h, "other", nullptr, buf, 8).code(), ERROR_FILE_NOT_FOUND);
        // reserved must be a null pointer. A pointer, even to zero, is rejected.
        DWORD reserved = 0;
        QCOMPARE(RegQueryValueExA(h, "PATH", &reserved, buf, 8).code(), ERROR_INVALID_PARAMETER);
        QCOMPARE(RegCloseKey(h).code(), ERROR_SUCCESS);
        // Closing ends the handle, so a second close and any later query fail. The open count is 0
        // again for cleanup.
        QCOMPARE(RegCloseKey(h).code(), ERROR_INVALID_HANDLE);
        QCOMPARE(RegQueryValueExA(h, "PATH", nullptr, buf, 8).code(), ERROR_INVALID_HANDLE);
    }

    void openRelativeToAnOpenKey() {
        const TestHive hive(m_dir.filePath("system.reg"));
        QVERIFY(hive.write("REGEDIT4\n[" + kMsinfo + "]\n\"PATH\"=\"p\"\n"));
        // The hive path is given only here. The child open below passes none, and the keys are
        // found through the parent handle.
        const auto parent =
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft", 0, KEY_READ, hive.path());
        QCOMPARE(parent.code(), ERROR_SUCCESS);
        // The path is relative to the parent, so together they name the MSINFO key.
        const auto child = RegOpenKeyExA(*parent, "Shared Tools\\MSINFO", 0, KEY_READ);
        QCOMPARE(child.code(), ERROR_SUCCESS);
        const auto info = RegQueryValueExA(*child, "PATH", nullptr, nullptr, 0);
        QCOMPARE(info.code(), ERROR_SUCCESS);
        // The size is 2: "p" plus the NUL.
        QCOMPARE(info->size, DWORD(2));
        // Each open makes a separate handle, so both count until closed.
        QCOMPARE(openKeyCount(), 2);
        QVERIFY(RegCloseKey(*child).ok());
        QVERIFY(RegCloseKey(*parent).ok());
        // No local-machine section reaches the current-user root, so nothing is found there.
        QCOMPARE(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, KEY_READ).code(),
                 ERROR_FILE_NOT_FOUND);
        // A value that is neither a predefined root nor an open handle is refused.
        QCOMPARE(RegOpenKeyExA(0x1234, "SOFTWARE", 0, KEY_READ).code(), ERROR_INVALID_HANDLE);
    }

    void writeRightsNeedAWritableHive_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<uint>("sam");
        QTest::addColumn<int>("result");
        // A writable file grants the full 0x2003F request.
        QTest::newRow("writable, 0x2003F") << false << 0x2003Fu << int(ERROR_SUCCESS);
        // A read-only file still grants plain reads.
        QTest::newRow("read-only, plain read") << true << uint(KEY_READ) << int(ERROR_SUCCESS);
        // On a read-only file, each row that asks for a write right is refused with
        // ERROR_ACCESS_DENIED.
        QTest::newRow("read-only, 0x2003F") << true << 0x2003Fu << int(ERROR_ACCESS_DENIED);
        QTest::newRow("read-only, set value")
            << true << uint(KEY_SET_VALUE) << int(ERROR_ACCESS_DENIED);
        QTest::newRow("read-only, create subkey")
            << true << uint(KEY_CREATE_SUB_KEY) << int(ERROR_ACCESS_DENIED);
        QTest::newRow("read-only, create link")
            << true << uint(KEY_CREATE_LINK) << int(ERROR_ACCESS_DENIED);
    }
    void writeRightsNeedAWritableHive() {
        QFETCH(bool, readOnly);
        QFETCH(uint, sam);
        const TestHive hive(m_dir.filePath("system.reg"));
        // The second argument of write makes the file read-only when true.
        QVERIFY(hive.write("REGEDIT4\n[" + kMsinfo + "]\n", readOnly));
        const auto h = RegOpenKeyExA(
            HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", 0, sam, hive.path());
        // Keeps the code to compare against the log entry.
        const LONG r = h.code();
        QTEST(int(r), "result");
        if (h)
            QVERIFY(RegCloseKey(*h).ok());
        // The log holds only this row's open, with the rights as asked and the code returned,
        // whether success or denial.
        QCOMPARE(openLog().size(), std::size_t(1));
        QCOMPARE(openLog().back().samDesired, sam);
        QCOMPARE(openLog().back().result, r);
    }

    void eachOpenReadsTheFileAgain() {
        const TestHive hive(m_dir.filePath("system.reg"));
        QVERIFY(hive.write("REGEDIT4\n"));
        // The file has only the header, so A does not exist yet.
        QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, hive.path()).code(),
                 ERROR_FILE_NOT_FOUND);
        // Rewrites the same path. The next open sees A, so nothing read by the first open was
        // kept.
        QVERIFY(hive.write("REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n"));
        const auto h = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, hive.path());
        QCOMPARE(h.code(), ERROR_SUCCESS);
        QVERIFY(RegCloseKey(*h).ok());
    }

    void defaultHiveFollowsXdgDataHome() {
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        const QString path = defaultHivePath();
        // Restores the old value, or removes the variable if it was unset, before the compare, so
        // a failure leaves the environment as found.
        old.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", old);
        // The hive file sits in a fixed subfolder of XDG_DATA_HOME.
        QCOMPARE(path, m_dir.path() + "/tamizo/system.reg");
    }

    // --- the launcher ---
    void commandLineSplits_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        const QString d = m_dir.path();
        QTest::newRow("program alone") << "/bin/x"
                                       << "/bin/x" << QStringList();
        // Spaces and tabs both separate arguments, and blanks at either end are dropped.
        QTest::newRow("blanks between arguments") << "  sh  a\tb  "
                                                  << "sh" << QStringList{"a", "b"};
        QTest::newRow("quoted program with blank") << "\"/a b/x\" c"
                                                   << "/a b/x" << QStringList{"c"};
        // A quoted empty string is kept as an empty argument.
        QTest::newRow("quoted argument") << "sh \"a b\" \"\""
                                         << "sh" << QStringList{"a b", ""};
        // A line of blanks gives an empty program and no arguments.
        QTest::newRow("empty") << "   "
                               << "" << QStringList();
        // An unquoted path with a blank stays whole because it names an executable that
        // commandLineSplits plants.
        QTest::newRow("unquoted path with a blank")
            << d + "/my tools/run.sh" << d + "/my tools/run.sh" << QStringList();
        QTest::newRow("unquoted path with a blank, and arguments")
            << d + "/my tools/run.sh -x \"a b\"" << d + "/my tools/run.sh"
            << QStringList{"-x", "a b"};
        // Backslashes work as separators when the prefix is checked, but the program keeps them as
        // written.
        QTest::newRow("backslashes and a blank")
            << d + "\\my tools\\run.sh /all" << d + "\\my tools\\run.sh" << QStringList{"/all"};
        // "two" is a program too, planted at a shorter path: it never wins.
        QTest::newRow("whole line that is a program")
            << d + "/two words/run.sh" << d + "/two words/run.sh" << QStringList();
        QTest::newRow("longest prefix that is a program")
            << d + "/two words/run.sh a" << d + "/two words/run.sh" << QStringList{"a"};
        // The file d/plain exists without execute rights, so that prefix is passed over.
        QTest::newRow("prefix that is no executable passed over")
            << d + "/plain x/run.sh a" << d + "/plain x/run.sh" << QStringList{"a"};
        // When no prefix is an executable, the whole line is the program.
        QTest::newRow("no prefix is a program: the whole line")
            << d + "/none here x" << d + "/none here x" << QStringList();
    }
    void commandLineSplits() {
        QFETCH(QString, line);
        // Each row plants the same programs. The record file passed as the second argument is
        // never written here.
        for (const char* name : {"my tools/run.sh", "two words/run.sh", "two", "plain x/run.sh"})
            QVERIFY(writeRecorder(m_dir.filePath(name), m_dir.filePath("unused")));
        // Creates d/plain as an empty file without execute rights, so it is a prefix that exists
        // but is no program.
        QFile plain(m_dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        const launcher::CommandLine cl = launcher::splitCommandLine(line);
        QTEST(cl.program, "program");
        QTEST(cl.arguments, "arguments");
    }

    void shellStartsARealProgram_data() {
        QTest::addColumn<bool>("backslashes");
        QTest::newRow("slash path") << false;
        QTest::newRow("backslash path") << true;
    }
    void shellStartsARealProgram() {
        QFETCH(bool, backslashes);
        // Each row has its own marker, so a file left by the other row cannot satisfy the wait.
        const QString marker = m_dir.filePath(QString("started-%1").arg(backslashes));
        QString script = m_dir.filePath("rec.sh");
        QVERIFY(writeRecorder(script, marker));
        // With backslashes the recorder still has to see the slash path, as the compare below
        // requires.
        if (backslashes)
            script.replace('/', '\\');
        // Shell starts the line and returns a process id. The second argument is the window style:
        // 1 and 2 are accepted, and 5 is refused in the failure rows.
        const auto pid = launcher::Shell(script + " one \"two words\"", 1);
        QCOMPARE(pid.code(), 0);
        QVERIFY(*pid > 0);
        // QTRY_VERIFY polls until its timeout because the program runs on its own. The final
        // newline shows the record is complete.
        QTRY_VERIFY(readAll(marker).endsWith('\n'));
        // The recorded line holds the slash path and the arguments, with the quotes around "two
        // words" gone.
        QCOMPARE(readAll(marker), (m_dir.filePath("rec.sh") + " one two words\n").toUtf8());
    }

    void shellFindsProgramsInPath() {
        const QString marker = m_dir.filePath("from-path");
        // A bare program name is searched in PATH. The double quotes keep the sh -c script, with
        // its single-quoted marker path, as one argument.
        QVERIFY(launcher::Shell("sh -c \"echo ok > '" + marker + "'\"", 2).ok());
        QTRY_COMPARE(readAll(marker), QByteArray("ok\n"));
    }

    void shellHandsWebAddressesToTheOpener_data() {
        QTest::addColumn<QString>("shell");
        QTest::newRow("explorer.exe") << "explorer.exe";
        QTest::newRow("with a Windows path and case") << "C:\\WINDOWS\\Explorer.EXE";
    }
    // The line's program is never run. The address is handed to the opener given as the third
    // argument, which records what it receives.
    void shellHandsWebAddressesToTheOpener() {
        QFETCH(QString, shell);
        const TestOpener opener;
        QVERIFY(launcher::Shell(shell + " https://quorvaldi.example/", 2, opener.program()).ok());
        QTRY_VERIFY(opener.recorded().endsWith('\n'));
        QCOMPARE(opener.recorded(), opener.program() + " https://quorvaldi.example/\n");
    }

    void shellFailsWhenNothingCanStart_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("code");
        // An empty line fails like a missing program, with ENOENT.
        QTest::newRow("empty line") << "" << 1 << ENOENT;
        QTest::newRow("missing file") << m_dir.filePath("nothing-here") << 1 << ENOENT;
        QTest::newRow("not in PATH") << "tamizo-no-such-program-x" << 1 << ENOENT;
        // A folder is found but cannot be run, so the code is EACCES.
        QTest::newRow("a folder") << m_dir.path() << 1 << EACCES;
        QTest::newRow("not executable") << m_dir.filePath("plain.txt") << 1 << EACCES;
        // The file is executable but holds neither a program nor a script, so the code is ENOEXEC.
        QTest::newRow("no program inside") << m_dir.filePath("empty.sh") << 1 << ENOEXEC;
        // Style 5 is refused with EINVAL.
        QTest::newRow("unknown window style") << "sh -c true" << 5 << EINVAL;
    }
    void shellFailsWhenNothingCanStart() {
        QFETCH(QString, line);
        QFETCH(int, style);
        // Both files are created empty on each row because opening write-only creates them.
        QFile plain(m_dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QFile empty(m_dir.filePath("empty.sh")); // executable, but neither a program nor a script
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // Adds only the owner execute bit.
        QVERIFY(empty.setPermissions(empty.permissions() | QFileDevice::ExeOwner));
        // code() is an errno value, and 0 means success.
        QTEST(launcher::Shell(line, style).code(), "code");
    }

    // --- the file lookup ---
    void fileLookupCountsOrdinaryFilesOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("code");
        const QString d = m_dir.path();
        QTest::newRow("ordinary file") << d + "/sys/MSINFO32.EXE" << true << 0;
        // A backslash counts as a path separator.
        QTest::newRow("backslash separator") << d + "/sys\\MSINFO32.EXE" << true << 0;
        // Names compare with case, so a different case finds nothing.
        QTest::newRow("other case") << d + "/sys/msinfo32.exe" << false << 0;
        // A symbolic link is followed to its target, an ordinary file.
        QTest::newRow("link to a file") << d + "/sys/link.exe" << true << 0;
        QTest::newRow("folder") << d + "/sys/folder.exe" << false << 0;
        // A name beginning with a dot is not counted, although the file exists.
        QTest::newRow("hidden file") << d + "/sys/.hidden.exe" << false << 0;
        QTest::newRow("missing") << d + "/sys/none.exe" << false << 0;
        // A path that runs through a file finds nothing and reports code 0, as a missing path
        // does.
        QTest::newRow("below a file") << d + "/sys/MSINFO32.EXE/x.exe" << false << 0;
        // A device is not an ordinary file.
        QTest::newRow("device") << "/dev/null" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        // A 300-character component is too long a name. This is the one row where a nonzero code
        // is expected.
        QTest::newRow("name too long to tell")
            << d + "/" + QString(300, 'n') + "/x.exe" << false << ENAMETOOLONG;
    }
    void fileLookupCountsOrdinaryFilesOnly() {
        QFETCH(QString, path);
        // Creates sys together with a folder whose name looks like a program.
        QDir(m_dir.path()).mkpath("sys/folder.exe");
        // Opening write-only creates each empty file, and the file closes when f leaves scope.
        for (const char* name : {"sys/MSINFO32.EXE", "sys/.hidden.exe"}) {
            QFile f(m_dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The return value is not checked, so a link left by an earlier row is simply kept.
        QFile::link(m_dir.filePath("sys/MSINFO32.EXE"), m_dir.filePath("sys/link.exe"));
        const auto found = filelookup::exists(path);
        QTEST(found.code(), "code");
        if (found)
            QTEST(*found, "exists");
    }
};

// Runs without a GUI. A core application is enough for QProcess and the QTRY waits.
QTEST_GUILESS_MAIN(TestAboutRegistry)
#include "test_about_registry.moc"
