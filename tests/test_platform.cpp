// The forms-layer stand-ins: list box, picture box, message-box seam and the box's layout, the
// short date, pointer, control collection and the yield.

#include "Clock.h"
#include "Controls.h"
#include "DialogWindow.h"
#include "Events.h"
#include "FilledList.h"
#include "FormsSeams.h"
#include "ListBox.h"
#include "MousePointer.h"
#include "PictureBox.h"
#include "StackRoom.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <alloca.h>
#include <cmath>
#include <cstring>
#include <sys/resource.h>

namespace {
const QString kSummary =
    QStringLiteral("Cálculo terminado. 431 primos calculados. Tiempo empleado (segundos): 0");

// Finds the message box's text label by its object name; findChild gives null when no child has
// that name, and callers dereference the result directly.
QLabel* promptOf(const QDialog& box) {
    return box.findChild<QLabel*>("prompt");
}
} // namespace

namespace {
// Records the types of the events it receives, in order.
struct EventLog : QObject {
    // Holds offsets from QEvent::User, so an event posted as User + 3 is recorded as 3.
    std::vector<int> types;
    bool event(QEvent* e) override {
        // Qt's own event types lie below User and are not logged, so the vector holds only the
        // events the test posted.
        if (e->type() >= QEvent::User)
            types.push_back(e->type() - QEvent::User);
        // Hands every event on to QObject, so default handling still happens for logged and
        // unlogged types alike.
        return QObject::event(e);
    }
};
} // namespace

// The member ScopedAnswers stays in force for every slot; tests that need their own answers nest a
// second one.
class PlatformTest : public QObject {
    Q_OBJECT
    const ScopedAnswers m_noRealBoxes;

  private slots:

    // ListBox is a view over a PrimeStore: AddItem writes into the store, and List takes a
    // zero-based index. Out-of-range indexes such as 2 (with two items) or -1 give an empty
    // string. Selecting leaves the store's changeCount alone. Clear bumps changeCount and resets
    // ListIndex to -1.
    void listBoxStoresNumbersAndRendersDecimalText() {
        PrimeStore store;
        ListBox box(store);
        box.AddItem(1);
        // The largest quint32 must come back as unsigned decimal text, not as a negative number.
        box.AddItem(4294967295u);
        QCOMPARE(box.ListCount(), 2);
        QCOMPARE(store.size(), 2);
        // Index 1 is the second item, which shows that List counts from zero.
        QCOMPARE(box.List(1), QStringLiteral("4294967295"));
        QCOMPARE(box.List(2), QString());
        QCOMPARE(box.List(-1), QString());
        // A snapshot of changeCount is taken before the selection, so both selecting and clearing
        // can be measured against it.
        const quint64 changes = store.changeCount();
        box.setListIndex(1);
        QCOMPARE(store.changeCount(), changes); // selecting is not a change of the items
        box.Clear();
        QCOMPARE(box.ListCount(), 0);
        QCOMPARE(box.ListIndex(), -1);
        QVERIFY(store.changeCount() > changes);
    }

    // The box must follow additions and clearing done on the store directly, and must stop
    // watching the store once the box is destroyed.
    void listBoxShowsChangesMadeStraightToItsStore() {
        PrimeStore store;
        {
            ListBox box(store);
            box.resize(200, 100);
            // A box that is never shown would keep its scroll range at zero, and the comparisons
            // below would then fail.
            box.show(); // a hidden widget lays its viewport out only once shown
            const QScrollBar* bar = box.verticalScrollBar();
            for (quint32 i = 0; i < 1000; ++i) // not through the control
                QVERIFY(store.append(i));
            // The scroll maximum is the last top row that still fills the view: with 1000 rows and
            // 5 visible it is 995. QTRY_COMPARE runs the event loop until a deferred relayout has
            // landed.
            QTRY_COMPARE(bar->maximum(), 1000 - box.visibleRows());
            box.setListIndex(999);
            // Clearing the store while item 999 is selected must also drop the selection.
            store.clear();
            QVERIFY(store.append(1));
            // With a single item there is nothing to scroll, so the maximum falls to 0.
            QTRY_COMPARE(bar->maximum(), 0);
            QCOMPARE(box.ListIndex(), -1); // the selected item went with the others
            QCOMPARE(box.TopIndex(), 0);
        }
        // The control is gone and no longer watches the store.
        QVERIFY(store.append(7));
    }

    // In each row, the store is already holding the `held` items when its limits are tightened, so
    // the next AddItem has to be refused.
    void listBoxRefusesWhatItsStoreCannotHold_data() {
        QTest::addColumn<QList<uint>>("held");
        QTest::addColumn<qint64>("maxItems");
        QTest::addColumn<qint64>("maxBytes"); // -1: no limit
        QTest::newRow("full at its item limit") << QList<uint>{1, 1, 3} << qint64(3) << qint64(-1);
        // The byte limit is set to what an empty store already uses, so not even one item fits.
        // The item limit is kMaxItems, which leaves memory as the only reason for the refusal.
        QTest::newRow("no memory for the item")
            << QList<uint>{} << qint64(PrimeStore::kMaxItems) << qint64(PrimeStore().memoryBytes());
    }
    void listBoxRefusesWhatItsStoreCannotHold() {
        QFETCH(QList<uint>, held);
        QFETCH(qint64, maxItems);
        QFETCH(qint64, maxBytes);
        PrimeStore store;
        ListBox box(store);
        for (const uint v : held)
            QVERIFY(box.AddItem(v));
        // A byte limit of -1 becomes SIZE_MAX, so in that row only the item limit can refuse.
        store.setLimits({maxItems, maxBytes < 0 ? SIZE_MAX : size_t(maxBytes)});
        const quint64 changes = store.changeCount();
        // Two adds in a row check that a refusal leaves the box in a state where it can refuse
        // again, not just once.
        QVERIFY(!box.AddItem(2));
        QVERIFY(!box.AddItem(5));
        QCOMPARE(box.ListCount(), held.size());
        QCOMPARE(box.List(held.size()), QString());
        // A refused add must not count as a change, so anything watching changeCount sees nothing.
        QCOMPARE(store.changeCount(), changes);
        // After resetting to default-constructed limits, the same value is accepted and lands at
        // index held.size(), right after the items kept.
        store.setLimits({});
        QVERIFY(box.AddItem(5));
        QCOMPARE(box.List(held.size()), QStringLiteral("5"));
    }

    void selectingScrollsItemIntoView() {
        FilledList list(200, 100, 1000);
        ListBox& box = list.box;
        // Selecting below the view scrolls just far enough that the item falls within the visible
        // rows.
        box.setListIndex(999);
        QCOMPARE(box.ListIndex(), 999);
        QVERIFY(box.TopIndex() <= 999 && 999 < box.TopIndex() + box.visibleRows());
        box.setListIndex(3);
        // Selecting above the view makes the item the top row rather than centring it.
        QCOMPARE(box.TopIndex(), 3);
        box.setListIndex(5000); // out of range: ignored
        QCOMPARE(box.ListIndex(), 3);
        // A larger font shows fewer rows, and selecting scrolls by the new count.
        const int rowsBefore = box.visibleRows();
        QFont big = box.font();
        // Doubling the pixel size of the font roughly halves how many rows fit in the same
        // viewport.
        big.setPixelSize(QFontMetrics(big).height() * 2);
        box.setFont(big);
        // visibleRows is the viewport height divided by the line height, never less than 1: a 90
        // px viewport with 30 px lines shows 3 rows.
        QCOMPARE(box.visibleRows(),
                 std::max(1, box.viewport()->height() / box.fontMetrics().height()));
        QVERIFY(box.visibleRows() < rowsBefore);
        box.setListIndex(999);
        // Scrolling down to a row puts it on the last visible line: with 3 rows, selecting 999
        // sets TopIndex to 997.
        QCOMPARE(box.TopIndex(), 999 - box.visibleRows() + 1);
    }

    // Every row starts from index 10 of 100 items: Down and Up move by one, while Home and End
    // jump to 0 and 99.
    void keyboardMovesSelection_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("down") << int(Qt::Key_Down) << 11;
        QTest::newRow("up") << int(Qt::Key_Up) << 9;
        QTest::newRow("home") << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << int(Qt::Key_End) << 99;
    }
    void keyboardMovesSelection() {
        QFETCH(int, key);
        QFETCH(int, expected);
        FilledList list(200, 100, 100);
        ListBox& box = list.box;
        box.setListIndex(10);
        // The key goes straight to the box, so this tests the box's own key handling and not any
        // form shortcut.
        QTest::keyClick(&box, Qt::Key(key));
        QCOMPARE(box.ListIndex(), expected);
    }

    // x2 is in the box's drawing units, not pixels, and the expected count is of filled columns on
    // one row. A box from 0 to 0 fills one column because both corners are inclusive. A huge x2 is
    // clipped to the 96 drawable columns, and a negative one to the single column at the origin.
    void filledBoxIncludesBothCornersAndClips_data() {
        QTest::addColumn<double>("x2");
        QTest::addColumn<int>("columns");
        QTest::newRow("one pixel box") << 0.0 << 1;
        QTest::newRow("ten pixels") << 135.0 << 10;
        QTest::newRow("past the right edge") << 99999.0 << 96;
        QTest::newRow("left of origin") << -300.0 << 1;
    }
    void filledBoxIncludesBothCornersAndClips() {
        QFETCH(double, x2);
        QFETCH(int, columns);
        PictureBox box;
        box.resize(100, 20); // drawable 96 x 16 inside the border
        box.Cls();
        // y2 of 300 runs past the 16-pixel drawable height, so counting along row 15, the last
        // one, also shows that the fill is clipped at the bottom edge.
        QVERIFY(box.Line(Surface::kFilledBox, 0, 0, x2, 300, qRgb(0, 128, 128)));
        int n = 0;
        for (int x = 0; x < box.image().width(); ++x)
            n += box.image().pixel(x, 15) == qRgb(0, 128, 128);
        QCOMPARE(n, columns);
        QVERIFY(!box.Line(1, 0, 0, 10, 10, 0)); // only the filled-box form is offered
    }

    // A box repeated with the same colour must not skip painting. A smaller box drawn over a
    // larger box of another colour must cover only its own part.
    void repeatedBoxInsideLastOneChangesNothing() {
        PictureBox box;
        box.resize(100, 20);
        box.Cls();
        box.fillBox(0, 0, 600, 300, qRgb(0, 128, 128));
        box.Print("x"); // anything drawn in between must be respected
        // After the Print, this same-coloured box has to paint again over whatever lies under it;
        // a shortcut that ignored a repeated box would leave the printed text at (5, 5).
        box.fillBox(0, 0, 300, 300, qRgb(0, 128, 128));
        QCOMPARE(box.image().pixel(5, 5), qRgb(0, 128, 128));
        box.fillBox(0, 0, 600, 300, qRgb(200, 0, 0));
        box.fillBox(0, 0, 150, 300, qRgb(0, 128, 128));
        QCOMPARE(box.image().pixel(5, 5), qRgb(0, 128, 128));
        // With the smaller box, x 5 takes its colour while x 30 lies outside it and keeps the red.
        QCOMPARE(box.image().pixel(30, 5), qRgb(200, 0, 0));
    }

    // A persistent drawing whose box shrinks to nothing: no painter complains of a null image.
    void persistentDrawingSurvivesNoDrawableArea() {
        // The pattern "." matches any text, so any Qt warning raised during this test fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        PictureBox box;
        // With persistent drawing on, each resize has to carry the stored image over to the new
        // size.
        box.setAutoRedraw(true);
        box.resize(200, 40);
        box.show();
        box.Cls();
        // Heights of 3 and then 0 leave no drawable area inside the border, which is the case
        // where an image could become null.
        box.resize(200, 3); // less than its border
        box.resize(200, 0);
        box.resize(200, 40);
        // Once the box grows back, drawing must work again on the rebuilt image.
        QVERIFY(box.Line(Surface::kFilledBox, 0, 0, 600, 600, qRgb(0, 128, 128)));
        QCOMPARE(box.image().pixel(5, 5), qRgb(0, 128, 128));
    }

    void clsAndResizeEraseTheDrawing_data() {
        QTest::addColumn<bool>("resize"); // else Cls
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<bool>("erased");
        QTest::newRow("Cls") << false << false << true;
        QTest::newRow("resize") << true << false << true;
        QTest::newRow("resize of a persistent drawing keeps it") << true << true << false;
    }
    // Cls, and any resize of a non-persistent drawing, reset the print position, the printed text
    // and the pixels. A persistent drawing keeps all three across a resize. In every case the
    // image follows the new size minus the border.
    void clsAndResizeEraseTheDrawing() {
        QFETCH(bool, resize);
        QFETCH(bool, persistent);
        QFETCH(bool, erased);
        PictureBox box;
        box.setAutoRedraw(persistent);
        box.resize(200, 40);
        box.show(); // a hidden widget hears of its resizes only once shown
        box.Cls();
        box.fillBox(0, 0, 600, 600, qRgb(0, 128, 128));
        box.Print("hola");
        // Printing has moved the print position down, so a reset to (0, 0) can be seen afterwards.
        QVERIFY(box.printPosition().y() > 0);
        if (resize)
            box.resize(300, 30);
        else
            box.Cls();
        QCOMPARE(box.image().size(), box.size() - QSize(4, 4)); // inside the border
        QCOMPARE(box.printPosition() == QPoint(0, 0), erased);
        QCOMPARE(box.printedText().isEmpty(), erased);
        // Row 20 lies inside the fill and still inside the 26-pixel-high image after the resize to
        // 300 × 30.
        QCOMPARE(box.image().pixel(5, 20) != qRgb(0, 128, 128), erased);
        // The fill stops short of x 50, so every pixel from there rightward, including the strip
        // added by widening to 300, must be the Button palette colour.
        const QRgb bg = box.palette().color(QPalette::Button).rgb();
        for (int x = 50; x < box.image().width(); ++x)
            QCOMPARE(box.image().pixel(x, 20), bg);
    }

    // `answer` is what an unscripted box returns, which these rows show to be its default button.
    // With no title given, the program's title is used, or the application name if the program has
    // none. An explicitly empty title stays empty.
    void messageBoxTitlesAndDefaults_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("giveEmptyTitle");
        QTest::addColumn<QString>("programTitle"); // as the program gives it
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("answer");
        const QString program = QStringLiteral("Programa");
        QTest::newRow("no title bears the program's") << 16 << false << program << program << 1;
        QTest::newRow("no title, and none from the program: the application's name")
            << 16 << false << QString() << QCoreApplication::applicationName() << 1;
        QTest::newRow("explicit empty title") << 64 << true << program << "" << 1;
        QTest::newRow("yes/no defaults to yes") << 36 << true << program << "" << 6;
    }
    void messageBoxTitlesAndDefaults() {
        QFETCH(int, style);
        QFETCH(bool, giveEmptyTitle);
        QFETCH(QString, programTitle);
        QFETCH(QString, title);
        QFETCH(int, answer);
        // The first of the program words is the title that untitled boxes fall back to; the other
        // three are left empty here.
        MessageBox::setProgramWords({programTitle, {}, {}, {}});
        // The guard clears the words even when a failed QCOMPARE returns early, so later tests
        // never inherit this title.
        const auto forget = qScopeGuard([] { MessageBox::setProgramWords({}); });
        const ScopedAnswers answers;
        // The two calls differ only in whether a title argument is passed, which is exactly what
        // separates the fallback rows from the empty-title rows.
        const int r = giveEmptyTitle ? MessageBox::MsgBox("p", style, QString())
                                     : MessageBox::MsgBox("p", style);
        QCOMPARE(r, answer);
        QCOMPARE(answers.shown().back().title, title);
        // Exactly one box was shown, and nothing scripted answered it.
        QCOMPARE(answers.unscripted(), 1);
    }

    // Scripted answers are used up in order before the handler is asked: the first box gets the
    // scripted No, and the second gets the handler's Yes.
    void scriptedAnswersComeInOrderBeforeHandler() {
        const ScopedAnswers answers({MessageBox::No},
                                    [](const MessageBox::Shown&) { return int(MessageBox::Yes); });
        QCOMPARE(MessageBox::MsgBox("a", 36), int(MessageBox::No));
        QCOMPARE(MessageBox::MsgBox("b", 36), int(MessageBox::Yes));
        // An answer given by the handler counts as scripted, so no box is left unscripted.
        QCOMPARE(answers.unscripted(), 0);
    }

    // Headroom measured here must lie within the soft stack limit. It must shrink by at least the
    // 8192 bytes allocated in between. The estimate taken from the limit alone must agree with it
    // to within 64 KiB.
    void stackHeadroomShrinksWithDepthWithinTheLimit() {
        rlimit limit{};
        QVERIFY(getrlimit(RLIMIT_STACK, &limit) == 0);
        // With an unlimited stack there is no edge to measure headroom against.
        if (limit.rlim_cur == RLIM_INFINITY)
            QSKIP("the stack has no limit here");
        const auto here = stack_room::headroom();
        const auto fromLimit = stack_room::headroomFromLimit();
        // alloca grows this very frame, so the second measurement is taken at least 8192 bytes
        // deeper.
        char* block = static_cast<char*>(alloca(8192));
        // Writing the block touches its pages, so the block is really used stack and not just
        // reserved address space.
        std::memset(block, 0, 8192);
        const auto deeper = stack_room::headroom();
        // The empty asm takes the block as an input and clobbers memory, which keeps the compiler
        // from dropping the alloca and memset as dead.
        asm volatile("" : : "r"(block) : "memory");
        QVERIFY(here && fromLimit && deeper);
        QVERIFY(*here < limit.rlim_cur);
        // For example, headroom of 100000 before the block must be at most 91808 after it.
        QVERIFY(*here - *deeper >= 8192);
        // The fallback also counts the arguments and environment above the stack's start.
        const auto apart = std::abs(qint64(*fromLimit) - qint64(*here));
        QVERIFY2(apart < 64 * 1024, qPrintable(QString::number(apart)));
    }

    // Wrapping happens only past five eighths of the screen width. A row's expected line count of
    // 0 asks only for more lines than the text's own line feeds would give.
    void boxTextWrapsOnlyPastFiveEighthsOfScreen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("lines"); // 0: more lines than given, however many
        // Twelve folder segments make a path far wider than the 640-pixel limit of a 1024-pixel
        // screen, and it has breakable slashes throughout.
        QString path = QStringLiteral("/home/usuario");
        for (int i = 0; i < 12; ++i)
            path += QStringLiteral("/carpeta número %1 de la ruta").arg(i);
        path += QStringLiteral("/primos01.txt");
        // At 1024 pixels the limit is 640 (1024 × 5 / 8), which holds the summary on one line; at
        // 400 pixels the limit is 250, and the summary wraps at blanks.
        QTest::newRow("summary at 1024 px") << kSummary << 1024 << 1;
        QTest::newRow("summary on a 400 px screen wraps at blanks") << kSummary << 400 << 0;
        // The empty line between a and b is kept. "b c" fits, so it is not broken at its blank:
        // three lines in all.
        QTest::newRow("lines already broken are kept") << "a\n\nb c" << 1024 << 3;
        QTest::newRow("long path wraps at its folders") << path << 1024 << 0;
        // A name of 1000 letters fits at no folder boundary. The result is two lines, "/tmp/" and
        // a name shortened with an ellipsis that keeps its ending.
        QTest::newRow("name too long for a line is shortened")
            << "/tmp/" + QString(1000, QLatin1Char('n')) + ".txt" << 1024 << 2;
    }
    void boxTextWrapsOnlyPastFiveEighthsOfScreen() {
        QFETCH(QString, text);
        QFETCH(int, screenWidth);
        QFETCH(int, lines);
        // The box is built only to borrow its label's font metrics, so wrapText measures with the
        // same font the real box shows.
        const auto box = MessageBox::build({QStringLiteral("x"), 16, QString()});
        const QFontMetrics fm = promptOf(*box)->fontMetrics();
        const int limit = screenWidth * 5 / 8;
        const QStringList got = MessageBox::wrapText(text, fm, limit).split('\n');
        if (lines > 0)
            QCOMPARE(got.size(), lines);
        else
            QVERIFY(got.size() > text.count('\n') + 1);
        for (const QString& line : got)
            QVERIFY2(fm.horizontalAdvance(line) <= limit, qPrintable(line));
        // The shortened-name row drops characters, so the no-loss checks below cannot hold for it;
        // only the ellipsis and the kept ending are checked.
        if (text.contains(QString(100, QLatin1Char('n')))) {
            // U+2026 is the single-character ellipsis.
            QVERIFY(got[1].contains(QChar(0x2026)) && got[1].endsWith("nnn.txt"));
            return;
        }
        // Nothing lost: every break falls after a "/" or, unless the text is a path, at a blank
        // or where the text had one.
        const bool isPath = text.startsWith('/');
        // Every line except the last must end where a break is allowed: after a slash, or, for
        // text that is not a path, at a blank or original line feed.
        for (int i = 0; i + 1 < got.size(); ++i)
            QVERIFY(got[i].endsWith('/') ||
                    (!isPath && (text.contains(got[i] + ' ') || text.contains(got[i] + '\n'))));
        // With blanks and line feeds removed from both sides, the joined lines must equal the
        // original text. Wrapping may turn a blank into a break, but it never loses a letter.
        QCOMPARE(got.join(QString()).remove(' '), QString(text).remove('\n').remove(' '));
    }

    void realBoxFitsTheScreen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("summary") << kSummary << true;
        // A long path inside a message of several lines has to wrap while the surrounding lines
        // stay as given.
        QTest::newRow("error with a long path")
            << "No se ha podido guardar el archivo.\n/tmp/" + QString(60, 'c') + "/" +
                   QString(60, 'd') + "/" + QString(300, 'n') + ".txt\nNo tiene permiso."
            << false;
        QStringList many;
        for (int i = 1; i <= 80; ++i)
            many << QStringLiteral("línea %1").arg(i);
        // Eighty lines are more than the screen can hold, so the box is expected to cut lines from
        // the middle.
        QTest::newRow("eighty lines lose their middle") << many.join('\n') << false;
    }
    void realBoxFitsTheScreen() {
        QFETCH(QString, text);
        QFETCH(bool, oneLine);
        const QScreen& screen = *QGuiApplication::primaryScreen();
        const auto box = MessageBox::build({text, 16, QString()});
        box->show();
        // Waiting for exposure lets the window manager settle the frame, so the frame geometry
        // checked below is final.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QLabel* prompt = promptOf(*box);
        const QStringList lines = prompt->text().split('\n');
        QCOMPARE(lines.size() == 1, oneLine);
        for (const QString& line : lines)
            QVERIFY(prompt->fontMetrics().horizontalAdvance(line) <=
                    MessageBox::lineWidthLimit(screen));
        // Both the width with frame and the height plus the frame allowance must fit the available
        // area, not merely the screen.
        QVERIFY(box->frameGeometry().width() <= screen.availableGeometry().width());
        QVERIFY(box->height() + forms::kFrameHeightPx <= screen.availableGeometry().height());
        // The label must be at least as wide as its first line, so the layout does not clip what
        // wrapping kept.
        QVERIFY(prompt->width() >= prompt->fontMetrics().horizontalAdvance(lines[0]));
        // Only the eighty-line row has more than 40 line feeds; the other rows have at most two.
        if (text.count('\n') > 40) // cut in the middle, the first and last lines kept
            QVERIFY(lines.contains(QString(QChar(0x2026))) && lines.first() == "línea 1" &&
                    lines.last() == "línea 80");
        box->close();
    }

    // Whatever order the platform gives the buttons, "Sí" is the default and has the focus, so
    // Enter answers Sí.
    void yesIsTheFocusedDefaultInEveryButtonOrder_data() {
        // Each row forces one of Qt's button-box layouts through the style, so the platform
        // running the test does not decide the order.
        QTest::addColumn<int>("order");
        QTest::newRow("Windows") << int(QDialogButtonBox::WinLayout);
        QTest::newRow("macOS") << int(QDialogButtonBox::MacLayout);
        QTest::newRow("KDE") << int(QDialogButtonBox::KdeLayout);
        QTest::newRow("GNOME: No before Sí") << int(QDialogButtonBox::GnomeLayout);
    }
    void yesIsTheFocusedDefaultInEveryButtonOrder() {
        QFETCH(int, order);
        // The proxy answers SH_DialogButtonLayout with the row's layout and passes every other
        // hint to the base style.
        struct Order : QProxyStyle {
            int order;
            int styleHint(StyleHint h, const QStyleOption* o, const QWidget* w,
                          QStyleHintReturn* r) const override {
                return h == SH_DialogButtonLayout ? order : QProxyStyle::styleHint(h, o, w, r);
            }
        };
        // The style is restored later by name. QApplication::setStyle takes ownership of the
        // proxy, which is why it is created with new and never deleted here.
        const QString style = QApplication::style()->name();
        auto* ordered = new Order;
        ordered->order = order;
        QApplication::setStyle(ordered);
        // The words include the yes caption that the loop below uses to tell the two buttons
        // apart.
        MessageBox::setProgramWords({"Tamizo", "Aceptar", "Sí", "No"});
        // Setting the style back by name replaces the proxy; clearing the words keeps the captions
        // from reaching later tests.
        const auto restore = qScopeGuard([&] {
            MessageBox::setProgramWords({});
            QApplication::setStyle(style);
        });
        const auto box = MessageBox::build({QStringLiteral("¿Seguro?"), 36, QString()});
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QPushButton *yes = nullptr, *no = nullptr;
        for (QPushButton* b : box->findChildren<QPushButton*>())
            (b->text() == "Sí" ? yes : no) = b;
        QVERIFY(yes && no);
        // Only the GNOME row fixes a known order, No to the left of Yes, so its position is
        // checked there alone.
        if (order == QDialogButtonBox::GnomeLayout)
            QVERIFY(no->x() < yes->x());
        QVERIFY(yes->isDefault());
        QCOMPARE(box->focusWidget(), yes);
        // Return goes to whichever widget has the focus, so this checks that Enter answers Yes,
        // not just that Yes is flagged as default.
        QTest::keyClick(box->focusWidget(), Qt::Key_Return);
        QCOMPARE(box->clickedButton(), yes);
    }

    // A dialog larger than the screen shows its controls in a scrolling area that fits it, in
    // the same places.
    void dialogLargerThanTheScreenScrolls() {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QDialog dialog;
        // Twice the available size in each direction guarantees that the dialog cannot fit without
        // scrolling.
        dialog.setFixedSize(room.width() * 2, room.height() * 2);
        auto* last = new QPushButton("last", &dialog);
        last->move(room.width() * 2 - 100, room.height() * 2 - 40); // far down on the right
        // fitOnScreen must shrink the dialog to fit with its frame and move the contents into a
        // scroll area, keeping every control's position inside that content.
        forms::fitOnScreen(&dialog);
        QVERIFY(dialog.width() + forms::kFrameWidthPx <= room.width());
        QVERIFY(dialog.height() + forms::kFrameHeightPx <= room.height());
        auto* area = dialog.findChild<QScrollArea*>();
        QVERIFY(area && area->widget()->isAncestorOf(last));
        // The button keeps its original coordinates, now relative to the scrolled content widget.
        QCOMPARE(last->pos(), QPoint(room.width() * 2 - 100, room.height() * 2 - 40));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // ensureWidgetVisible can only scroll after the dialog has been shown and laid out, which
        // is why the exposure wait comes first.
        area->ensureWidgetVisible(last);
        QVERIFY(area->verticalScrollBar()->value() > 0); // the button can be scrolled to
    }

    // The same day must come out day-first with slashes, month-first, year-first, or with dots, as
    // each locale orders it. An unknown locale falls back to C. Quoted words and direction marks
    // that a locale's short format carries are left out.
    void shortDateFollowsOrderAndSeparatorOfTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        const QDate d(2026, 12, 8);
        QTest::newRow("es_ES") << "es_ES" << d << "08/12/2026";
        QTest::newRow("en_US") << "en_US" << d << "12/08/2026";
        QTest::newRow("C") << "C" << d << "12/08/2026";
        QTest::newRow("C.UTF-8") << "C.UTF-8" << d << "12/08/2026";
        QTest::newRow("unknown: C") << "xx_YY" << d << "12/08/2026";
        QTest::newRow("de_DE") << "de_DE.UTF-8" << d << "08.12.2026";
        // A single-digit day and month are padded to two digits.
        QTest::newRow("month and day padded") << "es_ES" << QDate(2027, 1, 5) << "05/01/2027";
        QTest::newRow("year first") << "ja_JP" << d << "2026/12/08";
        QTest::newRow("quoted word left out") << "bg_BG" << d << "08.12.2026";
        QTest::newRow("direction marks left out") << "ar_EG" << d << "08/12/2026";
    }
    void shortDateFollowsOrderAndSeparatorOfTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        // The locale is passed in explicitly, so these rows need neither a child process nor any
        // environment change.
        QCOMPARE(clock_::formatShortDate(QLocale(locale), date), expected);
    }

    // Qt reads the date setting once a process: each row runs in a child of its own.
    void shortDateReadsTheSystemDateSetting_data() {
        // The rows check the order of precedence LC_ALL, then LC_TIME, then LANG, and C when none
        // of them is set.
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("locale");
        QTest::newRow("LC_ALL first")
            << QStringList{"LC_ALL=de_DE.UTF-8", "LC_TIME=es_ES.UTF-8", "LANG=en_US.UTF-8"}
            << "de_DE";
        QTest::newRow("then LC_TIME")
            << QStringList{"LC_TIME=es_ES.UTF-8", "LANG=en_US.UTF-8"} << "es_ES";
        QTest::newRow("then LANG") << QStringList{"LANG=en_US.UTF-8"} << "en_US";
        QTest::newRow("none: C") << QStringList{} << "C";
    }
    void shortDateReadsTheSystemDateSetting() {
        QFETCH(QStringList, environment);
        QFETCH(QString, locale);
        // The marker variable is set only in the child this same slot starts, so the child checks
        // and returns instead of spawning again.
        if (qEnvironmentVariableIsSet("TAMIZO_DATE_CHILD")) {
            // The day is read both before and after, so a run that crosses midnight matches either
            // day.
            const QDate before = QDate::currentDate();
            const QString date = clock_::shortDate();
            const QDate after = QDate::currentDate();
            QVERIFY(date == clock_::formatShortDate(QLocale(locale), before) ||
                    date == clock_::formatShortDate(QLocale(locale), after));
            return;
        }
        // The three variables are removed from the inherited environment, so only the row's own
        // settings reach the child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
            env.remove(name);
        for (const QString& setting : environment)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        env.insert("TAMIZO_DATE_CHILD", "1");
        QProcess child;
        child.setProcessEnvironment(env);
        // The argument "function:tag" makes the child run only this slot with the current row.
        child.start(QCoreApplication::applicationFilePath(),
                    {"shortDateReadsTheSystemDateSetting:" + QString(QTest::currentDataTag())});
        // An exit code of 0 means every check in the child passed. Its output is printed on
        // failure so the child's messages are seen.
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardOutput().constData());
    }

    // Pointer changes replace each other rather than stacking: two hourglass calls followed by one
    // default leave the default pointer and no override cursor pushed.
    void pointerCallsDoNotStack() {
        pointer::setMousePointer(pointer::kHourglass);
        pointer::setMousePointer(pointer::kHourglass);
        pointer::setMousePointer(pointer::kDefault);
        QCOMPARE(shownPointer(), pointer::kDefault);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // While the hook is installed, every yield runs both of its halves. 100000 yields give exactly
    // 100000 calls of each, and none happen after the hook's scope ends.
    void hookRunsAtEveryYieldWhetherEventsRunOrNot() {
        int before = 0, after = 0;
        {
            const ScopedYieldHook hook([&] { ++before; }, [&] { ++after; });
            QCOMPARE(events::quietYields(), 0); // none can be passed by: each runs the hook
            for (int i = 0; i < 100000; ++i)
                QVERIFY(events::yieldToEvents());
        }
        events::yieldToEvents(); // and no more once the hook is gone
        QCOMPARE(before, 100000);
        QCOMPARE(after, 100000);
    }

    // In the second row the yields that the module counts as quiet are skipped before each real
    // one, and the posted events must still all arrive.
    void postedEventsReachedByYieldsAloneInTheOrderPosted_data() {
        QTest::addColumn<bool>("passQuiet");
        QTest::newRow("every yield made") << false;
        QTest::newRow("the quiet ones passed by") << true;
    }
    void postedEventsReachedByYieldsAloneInTheOrderPosted() {
        QFETCH(bool, passQuiet);
        EventLog log;
        // Posting in the order 3, 1, 2 shows that delivery keeps the posting order rather than
        // sorting by type.
        for (int t : {3, 1, 2})
            QCoreApplication::postEvent(&log, new QEvent(QEvent::Type(QEvent::User + t)));
        // Yields only, as a long search makes them; the deadline only keeps a fault from hanging.
        // Events run only in a yield that said beforehand it would run something, and said so
        // after.
        bool foretold = true;
        // Ten seconds only keeps a stuck loop from hanging the run; on success the loop ends as
        // soon as all three events are logged.
        const QDeadlineTimer deadline(10000);
        while (log.types.size() < 3 && !deadline.hasExpired()) {
            if (passQuiet)
                events::passQuietYields(events::quietYields());
            const size_t before = log.types.size();
            const bool willRun = events::yieldWillRun();
            const bool ran = events::yieldToEvents();
            // foretold stays true only if every yield that delivered an event was announced
            // beforehand by yieldWillRun and also returned true.
            foretold = foretold && (log.types.size() == before || (willRun && ran));
        }
        QCOMPARE(log.types, (std::vector<int>{3, 1, 2}));
        QVERIFY(foretold);
    }

    // Geometry is read and written by property name in units scaled by 15 from pixels: left 8 px
    // reads as 120, height 17 px as 255, and a width of 3000 sets 200 px.
    void controlCollectionReachesGeometryByName() {
        QWidget form;
        auto* label = new QLabel(&form);
        label->setGeometry(8, 16, 185, 17);
        QAction menuEntry(nullptr);
        ControlCollection c;
        c.add(label);
        // A QAction has no geometry, so its entry at index 1 refuses both get and set.
        c.add(&menuEntry);
        float v = -1;
        QVERIFY(c.get(0, "Left", v));
        QCOMPARE(v, 120.f);
        QVERIFY(c.get(0, "Height", v));
        QCOMPARE(v, 255.f);
        QVERIFY(c.set(0, "Width", 3000.f));
        QCOMPARE(label->width(), 200);
        v = -1;
        QVERIFY(!c.get(1, "Left", v));
        QCOMPARE(v, -1.f); // untouched on failure
        QVERIFY(!c.set(1, "Top", 10.f));
        // Index 2 is past the two entries added, and "Colour" is no property the collection
        // answers.
        QVERIFY(!c.get(2, "Left", v));
        QVERIFY(!c.get(0, "Colour", v));
        // A negative width and an infinite left are refused rather than applied to the label.
        QVERIFY(!c.set(0, "Width", -30.f));
        QVERIFY(!c.set(0, "Left", std::numeric_limits<float>::infinity()));
    }
};

// QTEST_MAIN makes the application and runs every slot; the child process in the date test
// re-enters through this same main with a single function named.
QTEST_MAIN(PlatformTest)
#include "test_platform.moc"
