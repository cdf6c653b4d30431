// The prime search of the main window, driven through its buttons and menus, checked against
// the search as designed (tests/support/Reference.h).

#include "Harness.h"
#include "MousePointer.h"
#include "Pacer.h"
#include "PictureBox.h"
#include "SystemSeams.h"

#include <QAction>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QtTest>
#include <optional>

using reference::Action;

class SearchTest : public QObject {
    Q_OBJECT
  private:
    // Measures the progress bar as the number of pixels in the image's top row that have the bar
    // colour qRgb(0, 128, 128), so zero means no bar is drawn. Every bar test reads its width this
    // way.
    static int barPixels(const PictureBox* box) {
        const QImage& img = box->image();
        int n = 0;
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, 0) == qRgb(0, 128, 128);
        return n;
    }

  private slots:
    // The list starts with a seed 1, adds a 1 once the limit reaches 1, then adds each odd prime
    // up to the limit. For limit 30 that is 1, 1, 3, 5, 7, 11, 13, 17, 19, 23 and 29, which makes
    // 11 items. The limit 2 adds nothing, because 2 is even. Limits of 0 or below leave only the
    // seed.
    void finishedSearchListsOneOneAndOddPrimes_data() {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("last");
        // 3000 gives 431 items: there are 430 primes up to 3000, one of them (2) is even, and the
        // two ones are added.
        QTest::newRow("limit 30") << "30" << 11 << "29";
        QTest::newRow("initial limit 3000") << "3000" << 431 << "2999";
        QTest::newRow("limit 1") << "1" << 2 << "1";
        QTest::newRow("limit 2") << "2" << 2 << "1";
        QTest::newRow("limit 0: seed only") << "0" << 1 << "1";
        QTest::newRow("negative limit: seed only") << "-7" << 1 << "1";
        QTest::newRow("odd limit is a candidate") << "29" << 11 << "29";
        QTest::newRow("even limit stops below") << "28" << 10 << "23";
        // The comma is the decimal sign and the dot groups thousands, so "29,5" searches as 29.
        QTest::newRow("fractional limit") << "29,5" << 11 << "29";
        QTest::newRow("blanks and sign") << "  +97 " << 26 << "97";
        // There are 25 primes below 100, and 24 of them are odd, so 26 items. The first checkpoint
        // falls at 99.
        QTest::newRow("limit 99 reaches one checkpoint") << "99" << 26 << "97";
    }
    void finishedSearchListsOneOneAndOddPrimes() {
        QFETCH(QString, limit);
        QFETCH(int, items);
        QFETCH(QString, last);
        Harness h;
        h.start(limit);
        // ListCount and List are the list's own accessors, and List is indexed from zero.
        QCOMPARE(h.form->lista->ListCount(), items);
        QCOMPARE(h.form->lista->List(items - 1), last);
        // summaries records the prime count from each summary box, in the order shown. A finished
        // search shows exactly one box.
        QCOMPARE(h.summaries, std::vector<long long>{items});
        reference::Model m;
        m.text = limit;
        reference::calcula(m);
        // The list is also compared value by value with the reference model that ran on the same
        // text.
        QCOMPARE(h.listValues(), m.list);
        QVERIFY(!h.form->Busy);
        QVERIFY(!h.form->StopRequested);
        // After the search ends, the pointer must be back to the default and both flags must be
        // cleared.
        QCOMPARE(shownPointer(), pointer::kDefault);
    }

    void summaryTextHasSingleBlanksAroundCountAndTime() {
        Harness h;
        h.start("30");
        const auto& boxes = h.boxes.shown();
        // Two boxes appear: the yes/no question about clearing the list, which is answered Yes
        // here, and then the summary box.
        QCOMPARE(boxes.size(), size_t(2));
        QCOMPARE(boxes[0].prompt, QStringLiteral("¿Desea borrar la lista de números actual?"));
        QCOMPARE(boxes[0].style, 36);
        QCOMPARE(boxes[0].title, QString());
        QCOMPARE(boxes[1].style, 64);
        QCOMPARE(boxes[1].title, QStringLiteral("Estadística de cálculo"));
        // The test checks only the prefix of the prompt, because the elapsed time that follows
        // depends on the clock.
        QVERIFY(boxes[1].prompt.startsWith(QStringLiteral(
            "Cálculo terminado. 11 primos calculados. Tiempo empleado (segundos): ")));
    }

    // Each row gives the clock reading at the start and at the end of the search, and the expected
    // end of the prompt. The count is taken from whole seconds, so 10:00:59 to 10:01:00 counts as
    // 1 second.
    void elapsedTimeCountsSecondBoundaries_data() {
        QTest::addColumn<int>("h1");
        QTest::addColumn<int>("m1");
        QTest::addColumn<int>("s1");
        QTest::addColumn<int>("h2");
        QTest::addColumn<int>("m2");
        QTest::addColumn<int>("s2");
        QTest::addColumn<QString>("tail");
        QTest::newRow("10:00:59 to 10:01:00") << 10 << 0 << 59 << 10 << 1 << 0 << ": 1";
        QTest::newRow("same second") << 9 << 30 << 5 << 9 << 30 << 5 << ": 0";
        QTest::newRow("over an hour") << 8 << 59 << 30 << 10 << 0 << 0 << ": 3630";
        // Passing midnight wraps around the day: 23:59:59 to 0:00:01 gives 2 seconds, not a
        // negative value.
        QTest::newRow("past midnight") << 23 << 59 << 59 << 0 << 0 << 1 << ": 2";
    }
    void elapsedTimeCountsSecondBoundaries() {
        QFETCH(int, h1);
        QFETCH(int, m1);
        QFETCH(int, s1);
        QFETCH(int, h2);
        QFETCH(int, m2);
        QFETCH(int, s2);
        QFETCH(QString, tail);
        int calls = 0;
        // The search reads the clock twice, once at the start and once at the end. The first call
        // returns the start time and every later call returns the end time.
        Services clock;
        clock.now = [&]() -> clock_::TimeOfDay {
            return ++calls == 1 ? clock_::TimeOfDay{h1, m1, s1} : clock_::TimeOfDay{h2, m2, s2};
        };
        Harness h(clock);
        h.start("30");
        // Exactly two reads confirm that the clock is not consulted anywhere else during the
        // search.
        QCOMPARE(calls, 2);
        QVERIFY2(h.boxes.shown().back().prompt.endsWith(tail),
                 qPrintable(h.boxes.shown().back().prompt));
    }

    // Answering No to the clear question keeps the existing 11 items and starts no search, so no
    // second summary appears. The strip is still emptied.
    void answeringNoLeavesListAndFlagsButClearsStrip() {
        Harness h;
        h.start("30");
        // Some text is put in the strip first, so the test can show that it gets cleared.
        h.form->tooltip("hint");
        // The second argument is the answer to the clear question.
        h.start("3000", false);
        QCOMPARE(h.form->lista->ListCount(), 11);
        QVERIFY(!h.form->Busy);
        QCOMPARE(h.form->pprogreso->printedText(), QString());
        QCOMPARE(h.summaries.size(), size_t(1));
    }

    void refusedLimitLeavesEverythingAsItWas_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prompt");
        const QString notANumber =
            QStringLiteral("Escriba el límite como un número entero, por ejemplo 3000 o 3.000.");
        const QString tooLarge =
            QStringLiteral("Escriba como límite un número no mayor que 4294967295.");
        QTest::newRow("empty") << "" << notANumber;
        QTest::newRow("letters") << "abc" << notANumber;
        // The limit allows only digits, one sign, blanks at the ends, dot grouping in threes and
        // one decimal comma. Anything else is refused.
        QTest::newRow("exponent") << "1e5" << notANumber;
        QTest::newRow("two signs") << "--5" << notANumber;
        QTest::newRow("two decimal signs") << "1.2.3" << notANumber;
        QTest::newRow("broken grouping") << "1.000.00" << notANumber;
        QTest::newRow("inner blank") << "30 00" << notANumber;
        // 4294967295 is accepted as the largest limit, so one more than that is refused. This
        // still holds when the text is grouped or very long.
        QTest::newRow("above 4294967295") << "4294967296" << tooLarge;
        QTest::newRow("grouped above 4294967295") << "4.294.967.296" << tooLarge;
        QTest::newRow("huge") << "99999999999999999999999" << tooLarge;
    }
    void refusedLimitLeavesEverythingAsItWas() {
        QFETCH(QString, text);
        QFETCH(QString, prompt);
        Harness h;
        h.start("30");
        // A pending stop and a hint are set up so the test can check that refusal leaves the stop
        // in place.
        h.form->StopRequested = true;
        h.form->tooltip("hint");
        // Boxes from the first search are dropped, so the only box left to check is the refusal.
        h.boxes.forget();
        h.form->Text1->setText(text);
        h.form->Command1->click();
        QCOMPARE(h.boxes.shown().size(), size_t(1));
        QCOMPARE(h.boxes.shown()[0].prompt, prompt);
        // A refusal shows a single box of style 16 titled "Tamizo". No question about clearing the
        // list is asked.
        QCOMPARE(h.boxes.shown()[0].style, 16);
        QCOMPARE(h.boxes.shown()[0].title, QStringLiteral("Tamizo"));
        QCOMPARE(h.form->pprogreso->printedText(), QString()); // the strip is cleared first
        QCOMPARE(h.form->lista->ListCount(), 11);
        QVERIFY(h.form->StopRequested);
        QVERIFY(!h.form->Busy);
    }

    // A stop requested while no search is running stays pending. The next search honours it at its
    // first checkpoint, 99, whether the stop came from the button or from the menu.
    void pendingStopEndsNextSearchAtFirstCheckpoint_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("button") << false;
        QTest::newRow("menu") << true;
    }
    void pendingStopEndsNextSearchAtFirstCheckpoint() {
        QFETCH(bool, fromMenu);
        Harness h;
        if (fromMenu)
            h.form->mStop->trigger();
        else
            h.form->Command2->click();
        QVERIFY(h.form->StopRequested);
        if (fromMenu)
            h.form->mStart->trigger(), h.answers.push_back(true);
        else
            h.start("3000");
        // The search stopped at 99, so the list holds the 26 items up to 97, even though the limit
        // was 3000.
        QCOMPARE(h.form->lista->ListCount(), 26);
        QCOMPARE(h.form->lista->List(25), QStringLiteral("97"));
        QCOMPARE(h.summaries, std::vector<long long>{26});
        QVERIFY(!h.form->StopRequested);
    }

    // A search to 50 never reaches the checkpoint at 99, so the pending stop is not honoured. The
    // search still clears the stop when it ends, and the next search runs to its full limit.
    void pendingStopSurvivesSearchWithoutCheckpoint() {
        Harness h;
        h.form->Command2->click();
        h.start("50");
        QCOMPARE(h.form->lista->ListCount(), 16);
        QVERIFY(!h.form->StopRequested); // cleared at the end of that search
        h.start("3000");
        QCOMPARE(h.form->lista->ListCount(), 431);
    }

    // The yield count starts at 0, and checkpoint y falls at 99 + 100·y. So yield 4 is at 499 and
    // yield 19 is at 1999.
    void stopDuringSearchKeepsPrimesUpToThatCheckpoint_data() {
        QTest::addColumn<int>("yield");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("button at 499") << 4 << false;
        QTest::newRow("menu at 1999") << 19 << true;
    }
    void stopDuringSearchKeepsPrimesUpToThatCheckpoint() {
        QFETCH(int, yield);
        QFETCH(bool, fromMenu);
        Harness h;
        // onYield runs at each checkpoint with its index. Requesting the stop there ends the
        // search at that same checkpoint.
        h.onYield = [&](int y) {
            if (y == yield)
                fromMenu ? h.form->mStop->trigger() : h.form->Command2->click();
        };
        h.start("3000");
        // For yield 4, the last value is 99 + 400 = 499. The list keeps every prime up to that
        // checkpoint.
        const quint32 last = 99 + 100 * yield;
        QCOMPARE(h.listValues(), reference::primesList(last));
        QVERIFY(!h.form->StopRequested);
    }

    void checkpointsDrawGrowingBarAndSelectLastItem() {
        Harness h;
        std::vector<int> widths;
        qint64 selected = -2;
        // The bar width and the selection are sampled while the summary box is open, before the
        // bar is erased.
        h.onBox = [&](const MessageBox::Shown& box) {
            if (box.style == 64) {
                widths.push_back(barPixels(h.form->pprogreso));
                selected = h.form->lista->ListIndex();
            }
        };
        h.start("3000");
        // A limit of 3000 passes checkpoints 99, 199, … 2999, which is 30 in all.
        QCOMPARE(h.yields, 30);
        // The last bar, 2999 against 3000 on the outer width, fills the drawable area.
        QCOMPARE(widths.at(0), h.form->pprogreso->image().width());
        // The last item, index 430 of 431, is selected at each checkpoint.
        QCOMPARE(selected, 430);
        QCOMPARE(barPixels(h.form->pprogreso), 0); // cleared after the summary
    }

    // A resize erases the bar at once. The next checkpoint redraws it to fit the new size.
    void resizeErasesBarAndNextCheckpointDrawsItAtNewSize() {
        Harness h;
        h.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.form.get()));
        int barAfterResize = -1, widthAtSummary = -1;
        h.onYield = [&](int y) {
            if (y == 10) {
                // At the eleventh checkpoint, the outer width grows by half while the height stays
                // the same.
                setOuterSizeTwips(*h.form, h.form->Width() * 1.5, h.form->Height());
                barAfterResize = barPixels(h.form->pprogreso);
            }
        };
        h.onBox = [&](const MessageBox::Shown& b) {
            if (b.style == 64)
                widthAtSummary = barPixels(h.form->pprogreso);
        };
        h.start("3000");
        QCOMPARE(barAfterResize, 0);
        // The drawable image is 4 pixels narrower than the widget, and the final bar fills it.
        QCOMPARE(h.form->pprogreso->image().width(), h.form->pprogreso->width() - 4);
        QCOMPARE(widthAtSummary, h.form->pprogreso->image().width());
    }

    // The scroll bar is visible only when there are more items than visible rows. Its range is
    // count − rows, and its value equals the top item.
    void scrollBarShowsWhenRowsDoNotFitAndFollowsTopRow_data() {
        QTest::addColumn<int>("yield"); // the checkpoint at which to look; -1: after the search
        QTest::addColumn<bool>("clear");
        QTest::newRow("at a checkpoint's paced repaint") << 10 << false;
        QTest::newRow("at the end of the search") << -1 << false;
        QTest::newRow("after the list is cleared") << -1 << true;
    }
    void scrollBarShowsWhenRowsDoNotFitAndFollowsTopRow() {
        QFETCH(int, yield);
        QFETCH(bool, clear);
        Harness h;
        h.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.form.get()));
        ListBox* list = h.form->lista;
        const QScrollBar* bar = list->verticalScrollBar();
        struct Seen {
            bool visible;
            int maximum, value;
            qint64 top, count, rows;
        };
        std::optional<Seen> seen;
        auto look = [&] {
            seen = Seen{bar->isVisible(), bar->maximum(),    bar->value(),
                        list->TopIndex(), list->ListCount(), list->visibleRows()};
        };
        h.onYield = [&](int y) {
            if (y == yield) {
                // A checkpoint schedules its repaint through Pacer, and flushing makes that
                // repaint happen before the state is read.
                Pacer::flush(); // the paced repaint falls due now
                look();
            }
        };
        h.start("3000"); // the summary box repaints what is due before it opens
        if (clear) {
            list->Clear();
            // After one item is added to a cleared list, the scroll bar should hide. The test
            // waits because the hiding may not happen immediately.
            list->AddItem(1);
            QTRY_VERIFY(!bar->isVisible());
        }
        if (yield < 0)
            look();
        QVERIFY(seen);
        QCOMPARE(seen->count > seen->rows, !clear);
        QCOMPARE(seen->visible, !clear);
        QCOMPARE(seen->maximum, std::max<qint64>(0, seen->count - seen->rows));
        QCOMPARE(seen->value, seen->top);
        // The last item is selected and shown, so the top row is exactly as far down as the scroll
        // bar allows.
        if (yield < 0 && !clear) // the last item selected and in view
            QCOMPARE(seen->top, seen->count - seen->rows);
    }

    void fullListEndsSearchAsAStopAndSaysSo_data() {
        QTest::addColumn<bool>("midSearch"); // the store fills at a checkpoint, else at its limit
        QTest::addColumn<quint32>("lastPrime");
        // A list of 100 items ends at 523, the 98th odd prime.
        QTest::newRow("item limit reached") << false << 523u;
        // The store takes nothing more from the checkpoint at 599 on.
        QTest::newRow("store refuses the next item") << true << 599u;
    }
    void fullListEndsSearchAsAStopAndSaysSo() {
        QFETCH(bool, midSearch);
        QFETCH(quint32, lastPrime);
        Harness h;
        PrimeStore& store = h.form->primes();
        if (!midSearch)
            store.setLimits({100});
        // At checkpoint 5 (599), the store's limit is set to its current size, so it takes no
        // further item.
        h.onYield = [&](int y) {
            if (y == 5 && midSearch)
                store.setLimits({store.size()});
        };
        int yieldsAfterFull = 0;
        // The full-list box stores the negative yield count and the summary adds the current one.
        // A result of zero means no checkpoint passed between the two boxes.
        h.onBox = [&](const MessageBox::Shown& b) {
            if (b.style == 48)
                yieldsAfterFull = -h.yields;
            if (b.style == 64)
                yieldsAfterFull += h.yields;
        };
        h.start("3000");
        const std::vector<quint32> expected = reference::primesList(lastPrime);
        QCOMPARE(h.listValues(), expected);
        const auto& boxes = h.boxes.shown();
        // Three boxes appear: the clear question, the list-full warning of style 48, and the
        // summary.
        QCOMPARE(boxes.size(), size_t(3));
        QCOMPARE(boxes[1].prompt, QStringLiteral("La lista está llena: no caben más números. Se "
                                                 "conserva la lista calculada hasta ahora."));
        QCOMPARE(boxes[1].style, 48);
        QCOMPARE(boxes[1].title, QStringLiteral("Tamizo"));
        // A full list ends the search like a stop. The summary reports how many items were kept.
        QCOMPARE(h.summaries, std::vector<long long>{qint64(expected.size())});
        QCOMPARE(yieldsAfterFull, 0); // it ended at once, without another checkpoint
        QVERIFY(!h.form->Busy);
        QVERIFY(!h.form->StopRequested);
        QCOMPARE(shownPointer(), pointer::kDefault);
    }

    // A limit of 98 ends before the first checkpoint at 99. With no checkpoint there is no yield
    // and no bar, even at the summary.
    void limitBelow99NeverYieldsNorDrawsBar() {
        Harness h;
        int widthAtSummary = -1;
        h.onBox = [&](const MessageBox::Shown& b) {
            if (b.style == 64)
                widthAtSummary = barPixels(h.form->pprogreso);
        };
        h.start("98");
        QCOMPARE(h.yields, 0);
        QCOMPARE(widthAtSummary, 0);
    }

    void editingLimitMidSearchRescalesBarButKeepsEnd() {
        Harness h;
        // At checkpoint 3, the limit text is changed to "6.000", which is 6000 in grouped form.
        // The running search keeps its original end of 3000.
        h.actions[3] = {Action::Edit, QStringLiteral("6.000")};
        int width = -1;
        h.onBox = [&](const MessageBox::Shown& b) {
            if (b.style == 64)
                width = barPixels(h.form->pprogreso);
        };
        h.start("3000");
        QCOMPARE(h.listValues(), reference::primesList(3000));
        // 2999 against 6000: about half the outer width.
        const double half = 2999.0 * h.form->pprogreso->width() / 6000.0;
        QVERIFY2(std::abs(width - half) <= 1.5, qPrintable(QString::number(width)));
    }

    // A maximum that is not a positive number, or a bar of no width, draws nothing at all.
    void progresoWithBadMaximumDrawsNothing_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("max");
        QTest::newRow("zero") << 50.0 << "0";
        QTest::newRow("letters") << 50.0 << "abc";
        QTest::newRow("empty") << 50.0 << "";
        QTest::newRow("broken grouping") << 50.0 << "0.500";
        QTest::newRow("negative: the bar is left of the origin") << 50.0 << "-100";
        QTest::newRow("-5 typed during a search") << 99.0 << "-5";
        QTest::newRow("value 0: a bar of no width") << 0.0 << "100";
    }
    void progresoWithBadMaximumDrawsNothing() {
        QFETCH(double, value);
        QFETCH(QString, max);
        Harness h;
        // Cls empties the strip, so only the call being tested can draw.
        h.form->pprogreso->Cls();
        h.form->progreso(value, max);
        QCOMPARE(barPixels(h.form->pprogreso), 0);
        // The same form still draws with a valid maximum, so the empty results above do not come
        // from a broken strip.
        h.form->progreso(50, "100"); // and a good one still draws
        QVERIFY(barPixels(h.form->pprogreso) > 0);
    }

    void nestedSearchesMatchReference_data() {
        QTest::addColumn<QString>("outer");
        QTest::addColumn<int>("yield");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<bool>("yes");
        // Each row starts a second search at the given checkpoint of the outer search, with its
        // own limit and answer. The reference model replays the same action at the same
        // checkpoint.
        QTest::newRow("smaller inner at 999") << "3000" << 9 << "30" << true;
        QTest::newRow("inner refused by No") << "3000" << 9 << "30" << false;
        // Yield 1 is the checkpoint at 199. The inner limit of 5000 is larger than the outer one.
        QTest::newRow("larger inner at 199") << "1000" << 1 << "5000" << true;
        QTest::newRow("inner seed only") << "2000" << 5 << "0" << true;
        QTest::newRow("inner of one") << "2000" << 5 << "1" << true;
        QTest::newRow("inner 2000 at 2999") << "6000" << 29 << "2000" << true;
    }
    void nestedSearchesMatchReference() {
        QFETCH(QString, outer);
        QFETCH(int, yield);
        QFETCH(QString, inner);
        QFETCH(bool, yes);
        Harness h;
        reference::Model m;
        m.text = outer;
        // The harness and the model share each action, keyed by yield index. An action holds the
        // kind, the limit text and the answer to the clear question.
        h.actions[yield] = m.actions[yield] = {Action::Start, inner, yes};
        h.start(outer);
        reference::calcula(m);
        QCOMPARE(h.listValues(), m.list);
        QCOMPARE(h.summaries, m.summaries);
        QVERIFY(!h.form->Busy);
        QCOMPARE(shownPointer(), pointer::kDefault);
    }

    void randomScenariosMatchReference() {
        // A fixed seed replays the same 40 scenarios on every run, so any failure can be
        // reproduced by its round number.
        QRandomGenerator rng(20031207);
        for (int round = 0; round < 40; ++round) {
            Harness h;
            reference::Model m;
            const QString outer = QString::number(rng.bounded(-5, 6000));
            m.text = outer;
            const int count = rng.bounded(0, 4);
            for (int i = 0; i < count; ++i) {
                // The yield index ranges from 0 to 59, and some indexes fall beyond the
                // checkpoints of a short search. Such actions simply never run, on either side.
                const int y = rng.bounded(0, 60);
                Action a;
                switch (rng.bounded(0, 3)) {
                case 0:
                    a = {Action::Stop, {}, true};
                    break;
                case 1:
                    a = {Action::Edit, QString::number(rng.bounded(1, 9000)), true};
                    break;
                default:
                    // An inner start is answered Yes three times in four, so refusals are tested
                    // as well.
                    a = {Action::Start, QString::number(rng.bounded(-5, 4000)),
                         rng.bounded(0, 4) != 0};
                }
                h.actions[y] = m.actions[y] = a;
            }
            // In about one round in five, a stop is left pending before the outer search begins.
            if (rng.bounded(0, 5) == 0)
                h.form->Command2->click(), m.stopRequested = true;
            h.start(outer);
            reference::calcula(m);
            QVERIFY2(h.listValues() == m.list, qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE(h.summaries, m.summaries);
            // Whatever mix of actions ran, no stop request outlives the searches.
            QCOMPARE(h.form->StopRequested, false);
        }
    }

    // Larger limits give hundreds of checkpoints. This runs nesting at indexes far beyond those of
    // the smaller tests.
    void nestedSearchesAtLargerLimitsMatchReference_data() {
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QList<int>>("yields");
        QTest::addColumn<QStringList>("inner");
        QTest::newRow("large inner inside large outer")
            << "120000" << QList<int>{100} << QStringList{"60000"};
        QTest::newRow("inner larger than what is left of outer")
            << "40000" << QList<int>{300} << QStringList{"90000"};
        // The second inner search starts at yield 70. It runs inside the first inner search, since
        // that search is still going at that point.
        QTest::newRow("two inner searches, second inside the first")
            << "80000" << QList<int>{50, 70} << QStringList{"30", "20000"};
        QTest::newRow("inner leaves only the seed, outer runs long")
            << "100000" << QList<int>{10} << QStringList{"-1"};
    }
    void nestedSearchesAtLargerLimitsMatchReference() {
        QFETCH(QString, outer);
        QFETCH(QList<int>, yields);
        QFETCH(QStringList, inner);
        Harness h;
        reference::Model m;
        m.text = outer;
        for (int i = 0; i < yields.size(); ++i)
            h.actions[yields[i]] = m.actions[yields[i]] = {Action::Start, inner[i], true};
        h.start(outer);
        reference::calcula(m);
        QCOMPARE(h.form->lista->ListCount(), qint64(m.list.size()));
        QVERIFY(h.listValues() == m.list);
        QCOMPARE(h.summaries, m.summaries);
    }

    void randomScenariosAtLargerLimitsMatchReference() {
        // The rounds use a separate fixed seed. Eight of them keep the larger limits affordable,
        // and every inner start is answered Yes.
        QRandomGenerator rng(1207);
        for (int round = 0; round < 8; ++round) {
            Harness h;
            reference::Model m;
            const QString outer = QString::number(rng.bounded(20000, 60000));
            m.text = outer;
            for (int i = rng.bounded(1, 5); i > 0; --i) {
                const int y = rng.bounded(0, 500);
                Action a;
                switch (rng.bounded(0, 4)) {
                case 0:
                    a = {Action::Stop, {}, true};
                    break;
                case 1:
                    a = {Action::Edit, QString::number(rng.bounded(1, 90000)), true};
                    break;
                default:
                    a = {Action::Start, QString::number(rng.bounded(-5, 50000)), true};
                }
                h.actions[y] = m.actions[y] = a;
            }
            h.start(outer);
            reference::calcula(m);
            QVERIFY2(h.listValues() == m.list, qPrintable(QStringLiteral("round %1").arg(round)));
            QCOMPARE(h.summaries, m.summaries);
        }
    }

    void hourglassWhileSearchingDefaultAfter() {
        Harness h;
        int pointerDuring = -1;
        bool busyDuring = false;
        h.onBox = [&](const MessageBox::Shown& b) {
            // The pointer and Busy are sampled while the summary box is open, since the search is
            // still running at that point.
            if (b.style == 64) {
                pointerDuring = shownPointer();
                busyDuring = h.form->Busy;
            }
        };
        h.start("30");
        QCOMPARE(pointerDuring, pointer::kHourglass);
        QVERIFY(busyDuring);
        QCOMPARE(shownPointer(), pointer::kDefault);
    }

    void closingWindowEndsEverySearchQuietly() {
        Harness h;
        h.form->show();
        // At checkpoint 2, an inner search to 3000 starts. The window is closed at checkpoint 5,
        // which falls inside that inner search.
        h.actions[2] = {Action::Start, QStringLiteral("3000"), true};
        h.onYield = [&](int y) {
            if (y == 5)
                h.form->close();
        };
        h.start("5000");
        QVERIFY(h.form->isClosed());
        // Closing the window ends both the inner and the outer search without any summary box.
        QVERIFY(h.summaries.empty());
        // Neither search went on after the close.
        QCOMPARE(h.yields, 6);
        QCOMPARE(shownPointer(), pointer::kDefault);
    }
};

QTEST_MAIN(SearchTest)
#include "test_search.moc"
