// The program's logic with no widgets: the prime list store and the list's text lines against a
// plain vector of the same values, on lists of every shape, and the store's refusals when it is
// full or out of memory; the candidate judge against counting by division over the whole list;
// the limit reader under several locales.

#include "CandidateJudge.h"
#include "LimitText.h"
#include "ListText.h"
#include "OddSieve.h"
#include "PrimeStore.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using limit_text::Kind;

// A C library locale the limit-text table runs under. One the system lacks is compiled from the
// locales package's sources into a folder of the test's own (LOCPATH is set only while it is
// being chosen, so the system's locales stay reachable for the others).
struct TestLocale {
    QByteArray name;
    QByteArray path; // LOCPATH for a compiled locale; empty for one of the system's
    // Returns whether setlocale accepted the name. A failing setlocale returns null and leaves the
    // current locale as it was, so a refused name never disturbs the others.
    bool use() const {
        if (!path.isEmpty())
            qputenv("LOCPATH", path);
        const bool ok = std::setlocale(LC_ALL, name.constData()) != nullptr;
        if (!path.isEmpty())
            qunsetenv("LOCPATH");
        return ok;
    }
};

namespace {
using Values = std::vector<uint32_t>;

// Appends pieces of the given kinds to the store and returns the same list as a plain vector.
// A piece "clear" empties the list; a piece named with a leading "+" goes in through an Appender.
Values appendPieces(PrimeStore& store, const QStringList& pieces, QRandomGenerator& rng) {
    // Mirrors every value handed to the store, in the same order, so compare() has a plain answer
    // to check the store against.
    Values list;
    // Set only while a piece whose name starts with "+" runs; add() then goes through the Appender
    // instead of store.append.
    std::unique_ptr<PrimeStore::Appender> bulk;
    // QVERIFY and QCOMPARE expand to a bare return on failure, which cannot compile in a function
    // returning Values, so the checks sit in void lambdas. A failure ends only the lambda, but it
    // still marks the test failed.
    auto add = [&](uint32_t v) {
        list.push_back(v);
        QVERIFY(bulk ? bulk->add(v) : store.append(v));
    };
    // Each step adds 2*k for k in 0..168, so a gap of 0 gives a repeat. Starting from odd 1, every
    // value stays odd: a draw of 5 takes 1 to 11.
    auto ascend = [&](uint32_t v, int count) { // even gaps up to 336, as between primes
        for (int k = 0; k < count; ++k)
            add(v += 2 * rng.bounded(169u));
    };
    // Taken by value so that the leading "+" can be stripped from this copy.
    for (QString piece : pieces) {
        // The previous piece's Appender is closed before each new piece, so one Appender never
        // spans two pieces or a clear.
        bulk.reset();
        if (piece.startsWith(u'+'))
            bulk = std::make_unique<PrimeStore::Appender>(store), piece.remove(0, 1);
        // Drawn before the branch for every piece, even "clear" and "digits", which don't use it,
        // so each piece advances the generator by the same first draw.
        const int n = static_cast<int>(rng.bounded(200, 3000));
        if (piece == "clear") { // after a read, so that a position kept from before would show
            [&] {
                if (!list.empty())
                    QCOMPARE(store.at(0), list[0]);
            }();
            // The store and the mirror are emptied together so they stay in step.
            store.clear();
            list.clear();
        } else if (piece == "search") { // 1, 1 and values like the odd primes
            add(1);
            ascend(1, n);
        } else if (piece == "larger") { // an outer search going on over a nested one's list
            // Continues above the current last value, plus a jump of up to 2^20 - 1, so the new
            // values join the same ascending run; on an empty list it starts near 0.
            ascend((list.empty() ? 0 : list.back()) + rng.bounded(1u << 20), n);
        } else if (piece == "long") { // past 2^20 items
            // n is below 2^20, so the OR is an addition: a draw of 200 gives 1048776 items.
            ascend(1, 1 << 20 | n);
        } else if (piece == "arbitrary") {
            for (int k = 0; k < n; ++k)
                add(rng.generate());
        } else if (piece == "descending") { // down to 0, then 0 again and again
            uint32_t v = rng.generate();
            // Subtracting min(v, r) can never wrap below zero; once v reaches 0, every later item
            // is 0.
            for (int k = 0; k < n; ++k, v -= std::min(v, rng.bounded(1u << 24)))
                add(v);
        } else if (piece == "repeats") { // runs of equal values, some longer than a chunk
            // Every seventh k (k % 7 == 0) repeats its value up to 1199 times, and the other k up
            // to 3 times. Steps of 0 let one value continue across several k.
            uint32_t v = rng.bounded(50u);
            for (int k = 0; k < n; ++k, v += rng.bounded(3u))
                for (quint32 t = rng.bounded(k % 7 ? 4 : 1200); t > 0; --t)
                    add(v);
        } else if (piece == "gaps") { // odd gaps, gaps just below and above a byte, huge ones
            uint32_t v = rng.bounded(1000u);
            // The stop at 0xF0000000 keeps v + 2^20, the largest gap, below 2^32, so the values
            // never wrap.
            for (int k = 0; k < n && v < 0xF0000000u; ++k) {
                // Six fixed gaps plus one random gap under 400; the index draw picks one of the
                // seven.
                const quint32 gaps[] = {1, 3, 508, 510, 512, 1u << 20, rng.bounded(400u)};
                add(v += gaps[rng.bounded(7)]);
            }
        } else if (piece == "digits") { // every length of decimal text
            // Both ends of the range: 4294967295 twice, then 0, which starts a new run right after
            // the maximum.
            for (uint32_t v : {0u, 9u, 10u, 99u, 100u, 999999999u, 1000000000u, 4294967294u,
                               4294967295u, 4294967295u, 0u})
                add(v);
        }
    }
    // Closes the last piece's Appender before the caller checks changeCount and reads the store.
    bulk.reset();
    return list;
}

// Each value in [from, to) as decimal text followed by CRLF: values {7, 10} give "7\r\n10\r\n".
QByteArray linesOf(const Values& list, size_t from, size_t to) {
    QByteArray text;
    for (size_t i = from; i < to; ++i)
        text += QByteArray::number(list[i]) + "\r\n";
    return text;
}

// Everything the store answers, checked against the plain list.
void compare(const PrimeStore& store, const Values& list, QRandomGenerator& rng) {
    // The size is checked first, so the index loop below cannot run past the store.
    const auto n = static_cast<int64_t>(list.size());
    QCOMPARE(store.size(), n);
    // A run starts at index 0 and wherever a value is below the one before; equal values continue
    // a run. For {5,9,2,9,1,9,9} that gives 3.
    int64_t runs = 0;
    for (int64_t i = 0; i < n; ++i) {
        QCOMPARE(store.at(i), list[i]);
        runs += i == 0 || list[i] < list[i - 1];
    }
    QCOMPARE(store.runCount(), runs);
    // 300 random probes; skipped on an empty list, where bounded(0) has no valid result.
    for (int k = 0; k < 300 && n > 0; ++k) {
        const auto i = static_cast<int64_t>(rng.bounded(quint32(n)));
        QCOMPARE(store.at(i), list[i]);
        // The unsigned offset k % 3 - 1 gives -1, 0 or +1. At 0 the -1 wraps to 4294967295, and at
        // 4294967295 the +1 wraps to 0, so both range ends get probed.
        const uint32_t v = list[i] + static_cast<uint32_t>(k % 3) - 1; // present or a neighbour
        QCOMPARE(store.countOf(v), std::count(list.begin(), list.end(), v));
    }
    // Asked on its own because the "descending" and "digits" pieces put 0 in the list.
    QCOMPARE(store.countOf(0), std::count(list.begin(), list.end(), 0u));
    // One past the end must throw rather than return something.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, store.at(n));

    // A random range, item by item and as lines.
    const int64_t from = n ? rng.bounded(quint32(n)) : 0;
    // to is in [from, n] and may equal from, so empty ranges are tried too: n = 10 and from = 7
    // give to = 7..10.
    const int64_t to = from + rng.bounded(quint32(n - from + 1));
    Values seen;
    store.forEach(from, to, [&seen](uint32_t v) { seen.push_back(v); });
    // With four iterators, std::equal also fails when the lengths differ.
    QVERIFY(std::equal(seen.begin(), seen.end(), list.begin() + from, list.begin() + to));

    // The lines go into buffers too small for all of them, between guard bytes that must stay
    // untouched.
    QByteArray text;
    // Twelve marker bytes on each side catch any write before or after the room given to
    // formatLines.
    const QByteArray guard(12, '#');
    // Each pass starts where the last one stopped, with a room of 1 to 4999 bytes drawn once for
    // the whole walk.
    for (auto [next, room] = std::pair{int64_t(from), int(rng.bounded(1, 5000))}; next < to;) {
        QByteArray buffer = guard + QByteArray(room, '\0') + guard;
        // Fills whole lines from index next toward to. It returns how many bytes it wrote and the
        // index of the first line not written.
        const auto filled =
            listtext::formatLines(store, next, to, buffer.data() + guard.size(), size_t(room));
        QVERIFY(buffer.startsWith(guard) && buffer.endsWith(guard));
        // As many whole lines as fit: the next one doesn't.
        if (filled.next < to)
            QVERIFY(room - filled.bytes <
                    size_t(linesOf(list, filled.next, filled.next + 1).size()));
        // If not even one line fit, the room grows by a byte and the walk retries. Once the room
        // reaches 12 bytes, the longest line, each pass makes progress and the loop ends.
        if (filled.next == next)
            ++room;
        // Only the bytes reported as written are kept; the rest of the buffer is left as zero
        // bytes.
        text += buffer.mid(guard.size(), static_cast<int>(filled.bytes));
        next = filled.next;
    }
    QCOMPARE(text, linesOf(list, from, to));
}

// How many items divide n, counted as the search's rule counts them: item by item, up to three.
int literalCount(const PrimeStore& list, quint64 n) {
    // Counts every item that divides n, duplicates and each 1 included, and stops at 3. List {1,
    // 1, 3} with n = 9 gives 3.
    int c = 0;
    for (qint64 j = 0; j < list.size() && c < 3; ++j)
        c += n % list.at(j) == 0;
    return c;
}
constexpr quint64 kSegmentSpan = OddSieve::kSegmentSpan; // numbers a segment of the sieve

// The candidates a search appends to its own list, in order: 1, then the odd primes below limit.
Values candidatesBelow(quint64 limit) {
    // Indexed by the number itself; only odd indices are ever read or set.
    std::vector<bool> composite(limit);
    // The seed 1 comes first; 2 is never produced because only odd n from 3 are tried.
    Values out{1};
    for (quint64 n = 3; n < limit; n += 2) {
        if (composite[n])
            continue;
        out.push_back(static_cast<uint32_t>(n));
        // Marks odd multiples from n*n in steps of 2n; smaller multiples were marked by smaller
        // primes. n = 3 marks 9, 15, 21, ...
        for (quint64 m = n * n; m < limit; m += 2 * n)
            composite[m] = true;
    }
    return out;
}

// Reads the whole store through forEach rather than at(), so the range walk is what gets compared.
Values valuesOf(const PrimeStore& store) {
    Values out;
    store.forEach(0, store.size(), [&out](uint32_t v) { out.push_back(v); });
    return out;
}
} // namespace

class CoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_localeDir;
    // The locales that use() accepted, in candidate order; filled once here and read by the
    // limit-reader test.
    std::vector<TestLocale> m_locales;

  private slots:
    void initTestCase() {
        // Copied into a QByteArray because the string setlocale returns may be overwritten by the
        // next setlocale call.
        const QByteArray saved = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"C.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"}) {
            TestLocale locale{name, {}};
            // Only es_ES is compiled when missing; a missing C.UTF-8, de_DE or en_US is simply
            // left out.
            if (!locale.use() && locale.name == "es_ES.UTF-8") {
                // A decimal-comma locale is needed; compile it when the system lacks it.
                locale.path = QFile::encodeName(m_localeDir.path());
                // Runs localedef and waits for it. Whether it worked is judged only by the second
                // use() below.
                QProcess::execute("localedef", {"-i", "es_ES", "-f", "UTF-8",
                                                m_localeDir.filePath("es_ES.UTF-8")});
            }
            if (locale.use())
                m_locales.push_back(locale);
        }
        // Every use() above left its locale active, so the one in force before is put back for the
        // other tests.
        std::setlocale(LC_ALL, saved.constData());
        QByteArray names;
        for (const TestLocale& locale : m_locales)
            names += " " + locale.name + (locale.path.isEmpty() ? "" : " (compiled)");
        qInfo("Limit text read under:%s", names.constData());
    }

    // --- the prime list store ---

    void storeMatchesPlainList_data() {
        // The seed makes each row's random pieces repeatable.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("empty") << 1u << QStringList{};
        QTest::newRow("a search's list") << 2u << QStringList{"search"};
        QTest::newRow("nested search, then the outer one")
            << 3u << QStringList{"search", "clear", "search", "larger", "larger"};
        QTest::newRow("over a million items") << 10u << QStringList{"long", "repeats"};
        QTest::newRow("arbitrary values") << 4u << QStringList{"arbitrary"};
        QTest::newRow("descending values") << 5u << QStringList{"descending", "descending"};
        QTest::newRow("repeats") << 6u << QStringList{"repeats", "search", "repeats"};
        QTest::newRow("odd and huge gaps") << 7u << QStringList{"gaps", "larger", "gaps"};
        QTest::newRow("every digit count") << 8u << QStringList{"digits", "search", "digits"};
        // Mixes Appender pieces with plain appends, including a plain "search" right after
        // "+digits" and an Appender right after a clear.
        QTest::newRow("all kinds through an appender")
            << 11u << QStringList{"+search",     "+larger", "+long",   "+arbitrary", "+repeats",
                                  "+descending", "clear",   "+gaps",   "+digits",    "search",
                                  "+search",     "gaps",    "+larger", "+repeats"};
        QTest::newRow("all kinds, cleared in the middle")
            << 9u << QStringList{"arbitrary", "repeats", "clear",  "gaps",   "descending",
                                 "search",    "digits",  "larger", "repeats"};
    }
    void storeMatchesPlainList() {
        QFETCH(quint32, seed);
        QFETCH(QStringList, pieces);
        QRandomGenerator rng(seed);
        PrimeStore store;
        const Values list = appendPieces(store, pieces, rng);
        // Every row except "empty" appends something, so only that row leaves changeCount at zero.
        QCOMPARE(store.changeCount() > 0, !pieces.isEmpty());
        compare(store, list, rng);
    }

    // A refused item leaves the store as it was; once there is room it goes in. The budgets
    // step through every kind of growth: the runs, the chunks' index, the pages.
    void appendRefusedWhenFull_data() {
        QTest::addColumn<qint64>("maxItems");
        QTest::addColumn<QList<qint64>>("budgets"); // bytes; none means no limit
        QTest::addColumn<bool>("bulk");             // through an Appender
        QList<qint64> budgets;
        // From the empty store's own size up to under 20000 bytes, in odd steps of 97, so the
        // refusal lands at many different points of growth.
        for (auto b = qint64(PrimeStore().memoryBytes()); b < 20000; b += 97)
            budgets << b;
        for (bool bulk : {false, true}) {
            const char* how = bulk ? ", through an appender" : "";
            QTest::addRow("item limit inside a chunk%s", how)
                << qint64(1000) << QList<qint64>{-1} << bulk;
            QTest::addRow("item limit at a chunk's end%s", how)
                << qint64(512) << QList<qint64>{-1} << bulk;
            // The item limit is the store's maximum here, so only the byte budget can stop the
            // appends.
            QTest::addRow("memory runs out%s", how)
                << qint64(PrimeStore::kMaxItems) << budgets << bulk;
        }
    }
    void appendRefusedWhenFull() {
        QFETCH(qint64, maxItems);
        QFETCH(QList<qint64>, budgets);
        QFETCH(bool, bulk);
        for (const qint64 budget : budgets) {
            // A budget of -1 means no byte limit: SIZE_MAX.
            PrimeStore::Limits limits{maxItems, budget < 0 ? SIZE_MAX : size_t(budget)};
            PrimeStore store(limits);
            // Seeded from the budget so each budget has its own repeatable sequence.
            QRandomGenerator rng(static_cast<quint32>(budget + 11));
            Values kept;
            std::unique_ptr<PrimeStore::Appender> appender;
            if (bulk)
                appender = std::make_unique<PrimeStore::Appender>(store);
            // Steps of 2 two times in three and 1001 otherwise, until the first refusal.
            for (uint32_t v = 1;; v += rng.bounded(3) ? 2 : 1001) {
                // At kept sizes 96, 193, ... the item is 5, below the running value, so a new
                // ascending run starts.
                const uint32_t item = kept.size() % 97 == 96 ? 5 : v; // a new run now and then
                const uint64_t changes = store.changeCount();
                if (!(appender ? appender->add(item) : store.append(item))) {
                    if (!appender) // an appender tells of what it took only when closed
                        QCOMPARE(store.changeCount(), changes);
                    break;
                }
                kept.push_back(item);
            }
            // The Appender is closed before the store is measured or read.
            appender.reset();
            QVERIFY(store.memoryBytes() <= limits.maxBytes);
            // With no byte limit only the item limit stops the loop, so the store holds exactly
            // maxItems.
            if (budget < 0)
                QCOMPARE(store.size(), maxItems);
            // The refused item must have left no trace: the store equals exactly what was kept.
            compare(store, kept, rng);
            // Default limits lift the cap, and the next append must land at index kept.size(),
            // straight after the kept items.
            store.setLimits({});
            QVERIFY(store.append(7));
            QCOMPARE(store.at(qint64(kept.size())), 7u);
        }
    }

    void storeCountsValuesAcrossAscendingRuns_data() {
        QTest::addColumn<QList<uint>>("items");
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("runs");
        QTest::newRow("seed and one") << QList<uint>{1, 1, 3, 5} << 1u << 2 << 1;
        QTest::newRow("absent") << QList<uint>{1, 1, 3, 5} << 4u << 0 << 1;
        // Runs 1,1,3,7 and 3,11: the value 3 once in each.
        QTest::newRow("in two runs") << QList<uint>{1, 1, 3, 7, 3, 11} << 3u << 2 << 2;
        // Runs 5,9 | 2,9 | 1,9,9 hold four 9s.
        QTest::newRow("three runs") << QList<uint>{5, 9, 2, 9, 1, 9, 9} << 9u << 4 << 3;
        QTest::newRow("last item") << QList<uint>{1, 2, 3} << 3u << 1 << 1;
    }
    void storeCountsValuesAcrossAscendingRuns() {
        QFETCH(QList<uint>, items);
        QFETCH(uint, value);
        QFETCH(int, count);
        QFETCH(int, runs);
        PrimeStore store;
        for (uint v : items)
            QVERIFY(store.append(v));
        QCOMPARE(store.countOf(value), count);
        QCOMPARE(store.runCount(), runs);
    }

    // --- the candidate judge ---

    void sieveAgreesWithTrialDivision_data() {
        QTest::addColumn<quint64>("from");
        QTest::newRow("start") << quint64(1);
        QTest::newRow("segment boundary") << quint64(131071);
        QTest::newRow("near 2^31") << quint64(2147483647 - 4000);
        QTest::newRow("top of range") << quint64(4294967295ull - 4000);
    }
    void sieveAgreesWithTrialDivision() {
        QFETCH(quint64, from);
        // A judge over an empty store, so isPrime is checked without any list contents.
        PrimeStore list;
        CandidateJudge judge(list);
        // from | 1 starts on an odd number; the bound keeps n below 2^32. The top row covers
        // 4294963295..4294967295.
        for (quint64 n = from | 1; n <= from + 4000 && n <= 4294967295ull; n += 2) {
            // Only odd n reach here, so trial division by odd d from 3 is enough; 1 is not prime.
            bool prime = n > 1;
            for (quint64 d = 3; d * d <= n; d += 2)
                if (n % d == 0) {
                    prime = false;
                    break;
                }
            QVERIFY2(judge.isPrime(n) == prime, qPrintable(QString::number(n)));
        }
    }

    void ownListFollowsPrimeRule() {
        PrimeStore list;
        // Seeded with 1, as a search's list starts.
        QVERIFY(list.append(1));
        CandidateJudge judge(list);
        // Grows the list exactly as shouldAppend says. n = 1 gives one divisor, so 1 is added
        // again; n = 3 gives two (1, 1) and is added; n = 9 gives three (1, 1, 3) and is refused.
        for (quint64 n = 1; n < 20000; n += 2) {
            const bool expected = literalCount(list, n) < 3;
            QCOMPARE(judge.shouldAppend(n), expected);
            if (expected)
                QVERIFY(list.append(static_cast<quint32>(n)));
        }
        // After a list that grew only as the judge asked, the judge must report trusted().
        QVERIFY(judge.trusted());
    }

    // A list that fills up in the middle of a stretch keeps every candidate before the one it
    // refuses, and the judge names that one, wherever it falls.
    void appendStopsAtTheRefusedCandidate_data() {
        QTest::addColumn<qint64>("maxItems"); // the list starts with one item, the seed 1
        // The seed alone fills the list, so the first candidate, 1, is refused.
        QTest::newRow("the candidate 1 itself") << qint64(1);
        QTest::newRow("3, before the sieve's words") << qint64(2);
        // Candidates 1, 3 and 5 fill the list to four items, and 7 is refused.
        QTest::newRow("7, a word's first") << qint64(4);
        QTest::newRow("inside a word") << qint64(100);
        QTest::newRow("a chunk's first item") << qint64(PrimeStore::kChunkItems);
        // The odd primes below a segment's end, 1 twice, and a few more.
        QTest::newRow("past the first segment") << qint64(candidatesBelow(kSegmentSpan).size() + 5);
        QTest::newRow("none: all taken") << qint64(PrimeStore::kMaxItems);
    }
    void appendStopsAtTheRefusedCandidate() {
        QFETCH(qint64, maxItems);
        // Two segments' worth of numbers, so the walk crosses a segment end.
        constexpr quint64 kLast = 2 * kSegmentSpan;
        // limit is exclusive, so kLast itself is included in the candidates.
        const Values candidates = candidatesBelow(kLast + 1);
        // Only the item limit is given; the other limits keep their defaults.
        PrimeStore list({maxItems});
        QVERIFY(list.append(1));
        CandidateJudge judge(list);
        // The seed uses one slot, so maxItems - 1 candidates fit, capped at the number there are.
        // maxItems 4 gives 3, so candidates[3] = 7 is the refused one.
        const auto taken = static_cast<size_t>(std::min<qint64>(maxItems - 1, candidates.size()));
        // appendCandidates returns true only when every candidate went in.
        QCOMPARE(judge.appendCandidates(1, kLast, list), taken == candidates.size());
        Values expected{1};
        expected.insert(expected.end(), candidates.begin(), candidates.begin() + taken);
        QCOMPARE(valuesOf(list), expected);
        // 0 stands for no refusal, when every candidate was taken.
        QCOMPARE(judge.refused(), taken < candidates.size() ? candidates[taken] : 0u);
    }

    void exactCountMatchesDivisionOnArbitraryLists() {
        QRandomGenerator rng(42);
        for (int round = 0; round < 30; ++round) {
            PrimeStore list;
            // A few ascending runs of random values, as nested searches leave them.
            const int runs = rng.bounded(1, 4);
            for (int r = 0; r < runs; ++r) {
                quint32 v = rng.bounded(1, 5);
                for (int i = rng.bounded(1, 60); i > 0; --i) {
                    QVERIFY(list.append(v));
                    v += rng.bounded(0, 40);
                }
            }
            CandidateJudge judge(list);
            // The list was filled before the judge was built and without it; the judge is told so
            // before it counts.
            judge.listChangedElsewhere();
            for (int k = 0; k < 300; ++k) {
                // n from 1 to 4999, so most values have small divisors in the lists above.
                const quint64 n = rng.bounded(1, 5000);
                // The exact count must match item-by-item division, capped at 3 the same way.
                QVERIFY2(judge.countDivisorsInList(n) == literalCount(list, n),
                         qPrintable(QStringLiteral("round %1, n %2").arg(round).arg(n)));
            }
        }
    }

    void exactCountHandlesLargeFactorsAndTopValues_data() {
        QTest::addColumn<quint64>("n");
        QTest::addColumn<QList<uint>>("items");
        QTest::addColumn<int>("count");
        QTest::newRow("prime near top: itself listed")
            << quint64(4294967291ull) << QList<uint>{1, 1, 4294967291u} << 3;
        QTest::newRow("prime near top: not listed")
            << quint64(4294967291ull) << QList<uint>{1, 1, 3} << 2;
        QTest::newRow("square of 65521")
            << quint64(65521ull * 65521ull) << QList<uint>{1, 65521u} << 2;
        QTest::newRow("product of two large primes")
            << quint64(65519ull * 65521ull) << QList<uint>{1, 1, 65521u} << 3;
        QTest::newRow("only the seed") << quint64(9) << QList<uint>{1} << 1;
    }
    void exactCountHandlesLargeFactorsAndTopValues() {
        QFETCH(quint64, n);
        QFETCH(QList<uint>, items);
        QFETCH(int, count);
        PrimeStore list;
        for (uint v : items)
            QVERIFY(list.append(v));
        CandidateJudge judge(list);
        judge.listChangedElsewhere();
        QCOMPARE(judge.countDivisorsInList(n), count);
        // A candidate is appended exactly when fewer than three items divide it.
        QCOMPARE(judge.shouldAppend(n), count < 3);
    }

    // --- the limit reader ---

    void limitTextReadsTheSameUnderEveryLocale_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value"); // compared for numbers only
        const int number = int(Kind::Number), nan = int(Kind::NotANumber),
                  large = int(Kind::TooLarge);
        // U+00A0 no-break space and U+202F narrow no-break space, both used as thousands
        // separators.
        const QString nbsp(QChar(0x00A0)), narrow(QChar(0x202F));
        QTest::newRow("plain") << "3000" << number << 3000.0;
        QTest::newRow("blanks around") << " 3000 " << number << 3000.0;
        QTest::newRow("plus sign") << "+3000" << number << 3000.0;
        // A lone point or comma followed by exactly three digits reads as grouping, while "1.0000"
        // below, with four digits, reads as a decimal sign.
        QTest::newRow("point groups thousands") << "3.000" << number << 3000.0;
        QTest::newRow("comma groups thousands") << "3,000" << number << 3000.0;
        QTest::newRow("blank groups thousands") << "3 000" << number << 3000.0;
        QTest::newRow("no-break space groups") << "3" + nbsp + "000" << number << 3000.0;
        QTest::newRow("narrow no-break space groups")
            << "1" + narrow + "000" + narrow + "000" << number << 1000000.0;
        QTest::newRow("points group a million") << "1.000.000" << number << 1000000.0;
        QTest::newRow("commas group a million") << "1,000,000" << number << 1000000.0;
        QTest::newRow("blanks group a million") << "1 000 000" << number << 1000000.0;
        QTest::newRow("largest, grouped") << "4.294.967.295" << number << 4294967295.0;
        QTest::newRow("largest") << "4294967295" << number << 4294967295.0;
        QTest::newRow("largest with zero fraction") << "4294967295.0" << number << 4294967295.0;
        QTest::newRow("decimal comma") << "30,5" << number << 30.5;
        QTest::newRow("decimal point") << "30.5" << number << 30.5;
        QTest::newRow("decimal sign before four digits") << "1.0000" << number << 1.0;
        QTest::newRow("points group, comma is decimal") << "1.000,5" << number << 1000.5;
        QTest::newRow("commas group, point is decimal") << "1,000.5" << number << 1000.5;
        // With both signs present the last one is decimal, so "1.000,500" is 1000.5.
        QTest::newRow("last of both signs is decimal") << "1.000,500" << number << 1000.5;
        QTest::newRow("blanks group, comma is decimal") << "1 000,5" << number << 1000.5;
        QTest::newRow("fraction only") << ",5" << number << 0.5;
        QTest::newRow("zero and fraction") << "0,5" << number << 0.5;
        QTest::newRow("decimal sign last") << "3." << number << 3.0;
        QTest::newRow("leading zeros") << "000031" << number << 31.0;
        // The fraction is cut rather than rounded, giving the largest double below 4294967295.
        QTest::newRow("fraction never carries into the whole part")
            << "4294967294.99999999999999999999" << number << std::nextafter(4294967295.0, 0.0);
        QTest::newRow("negative") << "-12" << number << -12.0;
        QTest::newRow("negative, grouped") << "-3.000" << number << -3000.0;
        QTest::newRow("very negative") << "-99999999999" << number << -99999999999.0;
        // 100000 zeros before the 7 must still read as 7.
        QTest::newRow("long run of leading zeros") << QString(100000, u'0') + "7" << number << 7.0;
        QTest::newRow("broken last group") << "1.000.00" << nan << 0.0;
        QTest::newRow("groups of one") << "1,0,0" << nan << 0.0;
        QTest::newRow("decimal sign twice") << "3.000,5.0" << nan << 0.0;
        QTest::newRow("zero is not a group") << "0.500" << nan << 0.0;
        QTest::newRow("group with no first group") << ",500" << nan << 0.0;
        QTest::newRow("first group of four") << "1234.567" << nan << 0.0;
        QTest::newRow("blank and point mixed") << "1 000.000" << nan << 0.0;
        QTest::newRow("group after decimal sign") << "1,5 000" << nan << 0.0;
        QTest::newRow("short group after blank") << "30 00" << nan << 0.0;
        QTest::newRow("two separators in a row") << "1..000" << nan << 0.0;
        QTest::newRow("two points") << "1.2.3" << nan << 0.0;
        QTest::newRow("letters") << "abc" << nan << 0.0;
        QTest::newRow("empty") << "" << nan << 0.0;
        QTest::newRow("blank") << "   " << nan << 0.0;
        QTest::newRow("sign only") << "-" << nan << 0.0;
        QTest::newRow("point only") << "." << nan << 0.0;
        QTest::newRow("blank after sign") << "+ 3000" << nan << 0.0;
        QTest::newRow("exponent") << "1e5" << nan << 0.0;
        QTest::newRow("hexadecimal") << "&H10" << nan << 0.0;
        QTest::newRow("two signs") << "--5" << nan << 0.0;
        QTest::newRow("letters after digits") << "12abc" << nan << 0.0;
        QTest::newRow("sign after digits") << "12-" << nan << 0.0;
        QTest::newRow("full-width digits") << QString::fromUtf8("３０００") << nan << 0.0;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("٣٠٠٠") << nan << 0.0;
        QTest::newRow("one above largest") << "4294967296" << large << 0.0;
        QTest::newRow("eleven digits") << "99999999999" << large << 0.0;
        // The fraction counts toward the limit: 4294967295.5 is too large.
        QTest::newRow("fraction above largest") << "4.294.967.295,5" << large << 0.0;
        QTest::newRow("long run of digits") << QString(100000, u'9') << large << 0.0;
    }
    void limitTextReadsTheSameUnderEveryLocale() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, value);
        // At least two locales are needed for the "same under every locale" check to mean
        // anything.
        QVERIFY2(m_locales.size() >= 2, "fewer than two locales to read under");
        const QByteArray saved = std::setlocale(LC_ALL, nullptr);
        // Restores the saved locale on every exit, including the early return of a failing
        // QVERIFY2.
        auto restore = qScopeGuard([&] { std::setlocale(LC_ALL, saved.constData()); });
        bool commaLocale = false;
        for (const TestLocale& locale : m_locales) {
            QVERIFY2(locale.use(), locale.name.constData());
            // Notes whether any locale with "," as its decimal point was run through.
            commaLocale = commaLocale || std::strcmp(std::localeconv()->decimal_point, ",") == 0;
            const limit_text::Reading r = limit_text::read(text);
            const QByteArray where = "under " + locale.name + ": kind " +
                                     QByteArray::number(int(r.kind)) + ", value " +
                                     QByteArray::number(r.value, 'g', 17);
            QVERIFY2(int(r.kind) == kind, where.constData());
            // Every kind must carry a finite value, not just numbers.
            QVERIFY2(std::isfinite(r.value), where.constData());
            // Numbers must match exactly; TooLarge must carry a value above kMaxLimit; NotANumber
            // must carry 0.
            if (kind == int(Kind::Number))
                QVERIFY2(r.value == value, where.constData());
            else if (kind == int(Kind::TooLarge))
                QVERIFY2(r.value > limit_text::kMaxLimit, where.constData());
            else
                QVERIFY2(r.value == 0, where.constData());
        }
        // Without a decimal-comma locale the comma and point rows would only have been read under
        // one convention.
        QVERIFY2(commaLocale, "no locale with a decimal comma was exercised");
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(CoreTest)
#include "test_core.moc"
