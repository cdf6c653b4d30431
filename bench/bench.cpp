// tamizo-bench: drives the real main window on the offscreen platform and answers its boxes
// through the seam. Prints one JSON object per case and per line, nothing else on stdout.
//   tamizo-bench            the default cases
//   tamizo-bench CASE...    the named cases (search-max and list-save-max are long and run only
//                           when named)
// Each case runs in a child process of its own, so its peak memory is its own. Cases with a peer
// run it in the same run: primesieve with one thread, if installed (the bench installs nothing;
// without it the peer is reported unavailable and the case has no ratio).
// Goals are judged on CPU time, the process's user plus system time ("cpu_s"; the peer's is
// "peer_cpu_s", and "ratio" is ours over it): the machine is shared, and wall-clock times
// ("median_s", "wall_ratio") swing with whatever else runs.

#include "CandidateJudge.h"
#include "DirListBox.h"
#include "Events.h"
#include "Form1.h"
#include "Form2.h"
#include "ListBox.h"
#include "MessageBox.h"
#include "PrimeStore.h"
#include "Reference.h"
#include "Registry.h"
#include "Startup.h"
#include "frmAbout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// CPU time of this thread: a gap measured in it leaves out time the system gave to others.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU time of the whole process, user and system, every thread: what a case costs the machine.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// User and system time of the children waited for so far (the peer, and the shell that ran it).
double childrenCpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

double peakRssMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

struct Result {
    explicit Result(std::string n) : name(std::move(n)) {}
    std::string name;
    std::vector<double> runs;
    long long items = -1;
    long long checkpoints = -1;
    double maxGapMs = -1;
    double maxGapCpuMs = -1;
    double maxLatencyMs = -1;
    std::optional<double> ratio;
    std::string goal;
    bool meets = false;
    double paintsPerSecond = -1;   // repaints of the list during the searches
    double bytesPerItem = -1;      // the list store's memory
    std::vector<double> cpuRuns;   // the process's CPU time for each run (user and system)
    double caseCpu = -1;           // the whole case's, for a case without runs of its own
    std::optional<double> peerCpu; // the peer's CPU time (user and system) in the same run
    std::string peer;              // what the case was compared with, or why it was not
    std::vector<std::pair<std::string, double>> figures; // the case's own further figures
};

void print(const Result& r) {
    std::printf("{\"case\":\"%s\",\"median_s\":%.9g,\"runs\":%zu,\"items\":%lld,"
                "\"checkpoints\":%lld,\"max_yield_gap_ms\":%.3f,\"peak_rss_mb\":%.1f,",
                r.name.c_str(), median(r.runs), r.runs.size(), r.items, r.checkpoints, r.maxGapMs,
                peakRssMb());
    if (r.maxGapCpuMs >= 0)
        std::printf("\"max_yield_gap_cpu_ms\":%.3f,", r.maxGapCpuMs);
    if (r.maxLatencyMs >= 0)
        std::printf("\"max_latency_ms\":%.3f,", r.maxLatencyMs);
    if (r.paintsPerSecond >= 0)
        std::printf("\"paints_per_s\":%.1f,", r.paintsPerSecond);
    if (r.bytesPerItem >= 0)
        std::printf("\"bytes_per_item\":%.3f,", r.bytesPerItem);
    if (!r.cpuRuns.empty())
        std::printf("\"cpu_s\":%.9g,", median(r.cpuRuns));
    else if (r.caseCpu >= 0)
        std::printf("\"cpu_s\":%.9g,", r.caseCpu);
    if (r.peerCpu)
        std::printf("\"peer_cpu_s\":%.9g,", *r.peerCpu);
    for (const auto& [key, value] : r.figures)
        std::printf("\"%s\":%.6g,", key.c_str(), value);
    if (!r.peer.empty())
        std::printf("\"peer\":\"%s\",", r.peer.c_str());
    if (r.ratio)
        std::printf("\"ratio\":%.2f,", *r.ratio);
    else
        std::printf("\"ratio\":null,");
    std::printf("\"goal\":\"%s\",\"meets_goal\":%s}\n", r.goal.c_str(), r.meets ? "true" : "false");
    std::fflush(stdout);
}

// One search on the real window, from the click to the summary box.
struct SearchRun {
    double paintsPerSecond = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    long long items = 0;
    long long checkpoints = 0;
    double maxGapMs = 0;
    double maxGapCpuMs = 0;
};

// One search's figures into the case's result: its time as a run, the largest gaps seen.
void addRun(Result& r, const SearchRun& s) {
    r.runs.push_back(s.seconds);
    r.cpuRuns.push_back(s.cpuSeconds);
    r.items = s.items;
    r.checkpoints = s.checkpoints;
    r.maxGapMs = std::max(r.maxGapMs, s.maxGapMs);
    r.maxGapCpuMs = std::max(r.maxGapCpuMs, s.maxGapCpuMs);
    r.paintsPerSecond = s.paintsPerSecond;
}

// Checkpoints of a search that ran to its end: one at each odd candidate ending in 99.
long long checkpointsUpTo(long long limit) {
    return limit >= 99 ? (limit - 99) / 100 + 1 : 0;
}

class Driver {
  public:
    Form1 form;
    std::function<void(long long yield)> atYield;
    std::function<void()> onSummary; // the outermost search's summary box is shown
    // Also measure gaps in this thread's CPU time (a system call at every yield, so it slows
    // the search down a little; only for the cases about gaps).
    bool measureCpu = false;

    // Watching the yields reads the clock twice at each of them, which the real program does
    // not do; the cases that time whole searches leave it off and run the program as it is.
    explicit Driver(bool watchYields = true) {
        MessageBox::setAnswerer([this](const MessageBox::Shown& box) {
            if (box.style == 36)
                return int(MessageBox::Yes);
            if (box.title == Form1::kSummaryTitle && m_depth == 1) {
                m_end = Clock::now();
                m_endCpu = processCpuSeconds();
                if (onSummary)
                    onSummary();
            }
            gapMark();
            return int(MessageBox::Ok);
        });
        if (watchYields) {
            const events::Yields* yields = &events::Yields::instance();
            QObject::connect(yields, &events::Yields::starting, &form, [this] {
                gapMark();
                ++m_yields;
                if (atYield)
                    atYield(m_yields - 1);
            });
            QObject::connect(yields, &events::Yields::ended, &form, [this] {
                m_last = Clock::now();
                if (measureCpu)
                    m_lastCpu = threadCpuSeconds();
            });
        }
        m_watching = watchYields;
        form.show();
        form.lista->viewport()->installEventFilter(&m_paints);
        QApplication::processEvents();
    }

    SearchRun search(const QString& limit) {
        form.Text1->setText(limit);
        m_yields = 0;
        m_maxGap = 0;
        m_maxGapCpu = 0;
        m_depth = 1;
        m_paints.count = 0;
        const auto t0 = Clock::now();
        m_last = t0;
        m_lastCpu = threadCpuSeconds();
        const double cpu0 = processCpuSeconds();
        form.Command1->click();
        m_depth = 0;
        SearchRun r;
        r.seconds = std::chrono::duration<double>(m_end - t0).count();
        r.cpuSeconds = m_endCpu - cpu0;
        r.items = form.lista->ListCount();
        r.checkpoints = m_watching ? m_yields : checkpointsUpTo(limit.toLongLong());
        r.maxGapMs = m_watching ? m_maxGap * 1000 : -1;
        r.maxGapCpuMs = measureCpu ? m_maxGapCpu * 1000 : -1;
        // A rate means something only over a search long enough to be paced.
        r.paintsPerSecond = r.seconds >= 0.5 ? m_paints.count / r.seconds : -1;
        return r;
    }

    // A nested search started from inside a yield; its own summary does not end the timing.
    void nested(const QString& limit) {
        const QString outer = form.Text1->text();
        form.Text1->setText(limit);
        ++m_depth;
        form.Command1->click();
        --m_depth;
        form.Text1->setText(outer);
    }

  private:
    void gapMark() {
        const auto now = Clock::now();
        m_maxGap = std::max(m_maxGap, std::chrono::duration<double>(now - m_last).count());
        m_last = now;
        if (!measureCpu)
            return;
        const double cpu = threadCpuSeconds();
        m_maxGapCpu = std::max(m_maxGapCpu, cpu - m_lastCpu);
        m_lastCpu = cpu;
    }

    struct PaintCounter : QObject {
        long long count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } m_paints;
    Clock::time_point m_last, m_end;
    double m_endCpu = 0;
    bool m_watching = true;
    long long m_yields = 0;
    double m_maxGap = 0;
    double m_lastCpu = 0, m_maxGapCpu = 0;
    int m_depth = 0;
};

Result searchCase(const std::string& name, const QString& limit, double goalSeconds,
                  double goalRssMb, int runs) {
    Driver d(false);
    Result r(name);
    for (int i = 0; i < runs; ++i) {
        const SearchRun s = d.search(limit);
        addRun(r, s);
        if (s.seconds > 10)
            break;
    }
    char goal[128];
    if (goalRssMb > 0)
        std::snprintf(goal, sizeof goal, "<= %g s CPU, peak RSS <= %g MB", goalSeconds, goalRssMb);
    else
        std::snprintf(goal, sizeof goal, "<= %g s CPU", goalSeconds);
    r.goal = goal;
    r.meets = median(r.cpuRuns) <= goalSeconds && (goalRssMb <= 0 || peakRssMb() <= goalRssMb);
    return r;
}

Result literalVsProgram() {
    Driver d(false);
    Result r("literal-vs-program-50000");
    for (int i = 0; i < 5; ++i) {
        const SearchRun s = d.search("50000");
        addRun(r, s);
    }
    // The search as first written: each divisor converted from its text at every division.
    // It does not yield, which only favours it.
    reference::Model lit;
    std::vector<double> literal;
    for (int i = 0; i < 3; ++i) {
        lit = reference::Model{};
        lit.text = QStringLiteral("50000");
        const auto t0 = Clock::now();
        reference::calcula(lit, reference::Division::AsText);
        literal.push_back(secondsSince(t0));
    }
    const bool same = lit.list == reference::valuesOf(d.form.primes());
    if (!same)
        std::fprintf(stderr, "literal and program lists differ\n");
    r.ratio = median(literal) / median(r.runs);
    r.goal = "program >= 200x faster than the literal search";
    r.meets = *r.ratio >= 200 && same;
    return r;
}

Result nestedGap() {
    Driver d;
    d.measureCpu = true;
    Result r("nested-gap");
    // A nested search leaves a list that is not the primes (it stops early), and the outer one
    // goes on over it; then another nests a larger search. Gaps are measured across all of it.
    d.atYield = [&](long long y) {
        if (y == 2000)
            d.nested("30");
        else if (y == 30000)
            d.nested("2000000");
    };
    for (int i = 0; i < 3; ++i) {
        const SearchRun s = d.search("10000000");
        addRun(r, s);
    }
    r.goal = "longest gap between yields <= 5 ms of CPU time";
    r.meets = r.maxGapCpuMs <= 5;
    return r;
}

Result stopLatency() {
    Driver d(false);
    Result r("stop-latency");
    std::vector<double> latencies;
    for (int i = 0; i < 5; ++i) {
        Clock::time_point clicked;
        std::thread clicker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300 + 37 * i));
            clicked = Clock::now();
            QMetaObject::invokeMethod(d.form.Command2, "click", Qt::QueuedConnection);
        });
        Clock::time_point summary;
        MessageBox::setAnswerer([&](const MessageBox::Shown& box) {
            if (box.style == 64)
                summary = Clock::now();
            return box.style == 36 ? int(MessageBox::Yes) : int(MessageBox::Ok);
        });
        d.form.Text1->setText("4294967295");
        d.form.Command1->click();
        clicker.join();
        latencies.push_back(std::chrono::duration<double>(summary - clicked).count());
        r.items = d.form.lista->ListCount();
    }
    r.runs = latencies;
    r.maxLatencyMs = *std::max_element(latencies.begin(), latencies.end()) * 1000;
    r.goal = "Detener to summary box <= 5 ms (max of runs)";
    r.meets = r.maxLatencyMs <= 5;
    return r;
}

// The cost of one checkpoint, and of the yield alone, while nothing waits. Each batch of calls is
// timed as a whole, so the clock's own cost stays out; the median batch is one in which the
// event loop did not run, the mean spreads its runs over all the calls.
Result checkpointOverhead() {
    Driver d(false);
    d.search("10000000");
    Result r("checkpoint-overhead");
    r.items = d.form.lista->ListCount();
    CandidateJudge judge(d.form.primes());
    constexpr int kBatches = 4000, kPerBatch = 100;
    auto perCall = [&](const std::function<void(quint64)>& call) {
        std::vector<double> each;
        each.reserve(kBatches);
        double total = 0;
        quint64 n = 99;
        for (int b = 0; b < kBatches; ++b) {
            const auto t0 = Clock::now();
            for (int i = 0; i < kPerBatch; ++i, n += 100)
                call(n % 10000000);
            const double t = secondsSince(t0);
            each.push_back(t / kPerBatch);
            total += t;
        }
        return std::make_pair(median(each), total / (kBatches * kPerBatch));
    };
    Form1::Progress progress;
    const auto [checkpoint, checkpointMean] =
        perCall([&](quint64 n) { d.form.checkpoint(n, judge, progress); });
    const auto [yield, yieldMean] = perCall([](quint64) { events::yieldToEvents(); });
    r.checkpoints = kBatches * kPerBatch;
    r.runs = {checkpoint};
    r.figures = {{"checkpoint_mean_us", checkpointMean * 1e6},
                 {"yield_us", yield * 1e6},
                 {"yield_mean_us", yieldMean * 1e6}};
    r.goal = "median checkpoint <= 5 us; yield while nothing waits <= 0.1 us";
    r.meets = checkpoint <= 5e-6 && yield <= 0.1e-6;
    return r;
}

// Input arriving during a long search: mouse moves posted to a button from another thread (as the
// display connection's reader thread hands input over), at random moments 1 to 5 ms apart. The
// latency of each runs from its posting to the button's event filters seeing it, just before the
// window's own handler.
Result eventLatency() {
    Driver d(false);
    Result r("event-latency");
    constexpr int kEvents = 1000;
    QWidget* target = d.form.Command2;
    std::vector<QMouseEvent*> moves;
    for (int i = 0; i < kEvents; ++i) {
        const QPointF at(3, 3);
        moves.push_back(new QMouseEvent(QEvent::MouseMove, at, target->mapToGlobal(at),
                                        Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    }
    std::vector<Clock::time_point> posted(kEvents), seen(kEvents);
    // The same span in the main thread's CPU time leaves out the time the system gave to others.
    std::vector<double> postedCpu(kEvents), seenCpu(kEvents);
    clockid_t mainCpuClock{};
    pthread_getcpuclockid(pthread_self(), &mainCpuClock);
    int seenCount = 0, seenIdle = 0;
    struct Watch : QObject {
        std::function<void()> onMove;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseMove)
                onMove();
            return false;
        }
    } watch;
    watch.onMove = [&] {
        if (seenCount < kEvents) {
            seen[static_cast<size_t>(seenCount)] = Clock::now();
            seenCpu[static_cast<size_t>(seenCount++)] = threadCpuSeconds();
        }
        seenIdle += !d.form.Busy;
    };
    target->installEventFilter(&watch);
    // Moves are posted only while a search is under way, from its first checkpoint that runs
    // events on (before it, the list of the search before is given back, all at once); one that
    // the search's end overtakes (seen only in the next one) is left out of the figures: the
    // program's summary box would have taken it, but between two searches the bench runs no
    // event loop.
    std::atomic<bool> posting{true}, searching{false};
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans; // the searches'
    QObject::connect(d.form.lista, &ListBox::selectionChanged, [&] {
        if (searching)
            return;
        spans.push_back({Clock::now(), Clock::time_point::max()});
        searching = true;
    });
    d.onSummary = [&] {
        searching = false;
        if (!spans.empty())
            spans.back().second = Clock::now();
    };
    std::thread poster([&] {
        std::mt19937 rng(13);
        std::uniform_int_distribution<int> pause(1000, 5000);        // microseconds
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the search is under way
        for (int i = 0; i < kEvents; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
            while (!searching)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            timespec cpu{};
            clock_gettime(mainCpuClock, &cpu);
            postedCpu[static_cast<size_t>(i)] = double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9;
            posted[static_cast<size_t>(i)] = Clock::now();
            QCoreApplication::postEvent(target, moves[static_cast<size_t>(i)]);
        }
        posting = false;
        QMetaObject::invokeMethod(d.form.Command2, "click", Qt::QueuedConnection);
    });
    // The whole range takes less than the posting does: a search ended starts again at once.
    SearchRun s;
    do
        s = d.search("4294967295");
    while (posting);
    poster.join();
    target->removeEventFilter(&watch);
    std::vector<double> latencies, cpuLatencies;
    int overtaken = 0;
    for (size_t i = 0; i < size_t(seenCount); ++i) {
        if (std::none_of(spans.begin(), spans.end(), [&](const auto& span) {
                return span.first <= posted[i] && seen[i] < span.second;
            })) {
            ++overtaken;
            continue;
        }
        latencies.push_back(std::chrono::duration<double>(seen[i] - posted[i]).count() * 1000);
        cpuLatencies.push_back((seenCpu[i] - postedCpu[i]) * 1000);
    }
    std::sort(latencies.begin(), latencies.end());
    std::sort(cpuLatencies.begin(), cpuLatencies.end());
    r.items = s.items;
    r.checkpoints = -1;
    r.runs = {s.seconds};
    r.maxLatencyMs = latencies.empty() ? -1 : latencies.back();
    r.figures = {
        {"events", double(seenCount)},
        {"events_left_out", double(overtaken)},
        {"median_latency_ms", median(latencies)},
        {"max_latency_cpu_ms", cpuLatencies.empty() ? -1 : cpuLatencies.back()},
        {"p99_latency_cpu_ms",
         cpuLatencies.empty() ? -1 : cpuLatencies[cpuLatencies.size() * 99 / 100]},
        {"p99_latency_ms", latencies.empty() ? -1 : latencies[latencies.size() * 99 / 100]}};
    if (seenIdle > 0)
        std::fprintf(stderr, "event-latency: %d moves arrived outside the search\n", seenIdle);
    r.goal = "input event to its handler during a search <= 1 ms of the search's CPU time "
             "(longest of 1000)";
    r.meets =
        seenCount == kEvents && seenIdle == 0 && !cpuLatencies.empty() && cpuLatencies.back() <= 1;
    return r;
}

// Repaints of the list during a long search, stopped after three seconds.
Result repaintRate() {
    Driver d;
    Result r("repaint-rate");
    d.measureCpu = true;
    Clock::time_point start;
    bool stopped = false;
    d.atYield = [&](long long y) {
        if (y == 0)
            start = Clock::now();
        else if (!stopped && secondsSince(start) >= 3) {
            stopped = true;
            d.form.Command2->click();
        }
    };
    const SearchRun s = d.search("4294967295");
    addRun(r, s);
    r.goal = "20 to 60 repaints a second during a long search";
    r.meets = s.paintsPerSecond >= 20 && s.paintsPerSecond <= 60;
    return r;
}

// Saves the window's list through the save dialog into `folder` as `name`.txt: the seconds from
// "Guardar" to the box that says it was saved, or -1 when another box came.
double saveThroughDialog(Form1& form, const QString& folder, const QString& name) {
    Form2 dialog(form.lista->store());
    dialog.Dir1->setPath(folder);
    dialog.Text1->setText(name);
    Clock::time_point saved;
    bool ok = false;
    MessageBox::setAnswerer([&](const MessageBox::Shown& box) {
        saved = Clock::now();
        ok = box.prompt == Form2::kSaved;
        return int(MessageBox::Ok);
    });
    const auto t0 = Clock::now();
    dialog.Command1_Click();
    return ok ? std::chrono::duration<double>(saved - t0).count() : -1;
}

// Saving the list of the search to 1e8 through the real dialog, from "Guardar" to the success box.
Result save1e8() {
    Driver d;
    d.search("100000000");
    Result r("save-1e8");
    r.items = d.form.lista->ListCount();
    QTemporaryDir dir;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
        const double cpu0 = processCpuSeconds();
        const double seconds =
            saveThroughDialog(d.form, dir.path(), QStringLiteral("primos%1").arg(i));
        r.cpuRuns.push_back(processCpuSeconds() - cpu0);
        r.runs.push_back(seconds);
        ok = seconds >= 0 &&
             QFile(dir.filePath(QStringLiteral("primos%1.txt").arg(i))).size() > 50000000;
    }
    r.goal = "saving the 1e8 list <= 1.5 s CPU";
    r.meets = ok && median(r.cpuRuns) <= 1.5;
    return r;
}

// "Info. del sistema..." over a 4 MiB hive of 3,986 keys 511 levels deep, none of them the
// tool's: each press reads and parses the whole file twice (both locations) before its box.
Result sysInfoDeepHive() {
    Result r("sysinfo-deep-hive");
    QTemporaryDir dir;
    const QString path = dir.filePath("system.reg");
    QByteArray text = "REGEDIT4\r\n";
    const QByteArray tail = QByteArray("\\a").repeated(510);
    int sections = 0;
    while (text.size() < qsizetype(registry::kMaxHiveFileBytes) - 2048)
        text += "[HKEY_LOCAL_MACHINE\\k" + QByteArray::number(sections++) + tail +
                "]\r\n\"v\"=\"x\"\r\n";
    r.items = sections;
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    file.close();
    bool ok = written;
    int boxes = 0;
    MessageBox::setAnswerer([&](const MessageBox::Shown& box) {
        ++boxes;
        ok = ok && box.prompt == frmAbout::kSysInfoUnavailable;
        return int(MessageBox::Ok);
    });
    Services services;
    services.hivePath = path;
    frmAbout about(services);
    for (int i = 0; i < 5; ++i) {
        timespec t0{}, t1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
        about.StartSysInfo();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
        r.cpuRuns.push_back(double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9);
    }
    r.runs = r.cpuRuns;
    ok = ok && boxes == 5;
    r.goal = "a press <= 0.5 s of CPU time, peak RSS <= 16 x the file";
    r.meets = ok && median(r.cpuRuns) <= 0.5 && peakRssMb() * (1 << 20) <= 16.0 * text.size();
    return r;
}

// The list store alone: the search's list up to the limit (1, 1 and the odd primes) appended to
// it. The time is the appending only; the primes come from a sieve of segments beforehand.
Result storeCase(const std::string& name, quint32 limit, long long expectedItems) {
    Result r(name);
    PrimeStore store;
    bool ok = store.append(1) && store.append(1);
    double seconds = 0;
    std::vector<quint32> base; // odd primes below 2^16: enough to cross out anything below 2^32
    std::vector<bool> crossed(65536);
    for (quint32 p = 3; p < 65536; p += 2)
        if (!crossed[p]) {
            base.push_back(p);
            for (quint32 m = p * p; m < 65536; m += 2 * p)
                crossed[m] = true;
        }
    constexpr quint64 kOdds = 1 << 20; // odd numbers per segment
    std::vector<quint8> composite(kOdds);
    std::vector<quint32> found;
    for (quint64 lo = 3; ok && lo <= limit; lo += 2 * kOdds) {
        const quint64 hi = std::min<quint64>(quint64(limit) + 1, lo + 2 * kOdds);
        std::fill(composite.begin(), composite.end(), 0);
        for (quint64 p : base) {
            quint64 m = std::max(p * p, (lo + p - 1) / p * p);
            for (m += m % 2 ? 0 : p; m < hi; m += 2 * p)
                composite[(m - lo) / 2] = 1;
        }
        found.clear();
        for (quint64 n = lo; n < hi; n += 2)
            if (!composite[(n - lo) / 2])
                found.push_back(static_cast<quint32>(n));
        const auto t0 = Clock::now();
        for (size_t i = 0; ok && i < found.size(); ++i)
            ok = store.append(found[i]);
        seconds += secondsSince(t0);
    }
    r.runs = {seconds};
    r.items = store.size();
    r.bytesPerItem = double(store.memoryBytes()) / double(store.size());
    r.goal = "store <= 1.1 bytes an item";
    r.meets = ok && r.items == expectedItems && r.bytesPerItem <= 1.1;
    return r;
}

// Lines in a file (its line ends); -1 when it cannot be read.
long long countLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    std::vector<char> buf(1 << 20);
    long long lines = 0;
    for (qint64 got; (got = f.read(buf.data(), qint64(buf.size()))) > 0;)
        lines += std::count(buf.data(), buf.data() + got, '\n');
    return lines;
}

struct PeerRun {
    double seconds;    // wall-clock
    double cpuSeconds; // user and system, its shell included
};

// The peer: primesieve with one thread printing the primes up to `limit` into `path`. Its
// times, or nothing when it is not installed or fails.
std::optional<PeerRun> runPeer(const std::string& limit, const QString& path) {
    if (std::system("command -v primesieve >/dev/null 2>&1") != 0)
        return std::nullopt;
    const std::string cmd =
        "primesieve " + limit + " -t1 -p > '" + path.toStdString() + "' 2>/dev/null";
    const double cpu0 = childrenCpuSeconds();
    const auto t0 = Clock::now();
    const int status = std::system(cmd.c_str());
    const double t = secondsSince(t0);
    if (status != 0)
        return std::nullopt;
    return PeerRun{t, childrenCpuSeconds() - cpu0};
}

// List and save: the search to `limit` (Sí to the summary box), then saving its list through the
// dialog into a folder. The peer prints the same primes into a file in the same folder, after
// the program's file has been checked and removed, so neither pays for the other's writing.
Result listSave(const std::string& name, const std::string& limit) {
    Driver d(false);
    Result r(name);
    const SearchRun s = d.search(QString::fromStdString(limit));
    r.items = s.items;
    r.checkpoints = s.checkpoints;
    r.cpuRuns = {s.cpuSeconds};

    QTemporaryDir dir;
    const double saveCpu0 = processCpuSeconds();
    const double save = saveThroughDialog(d.form, dir.path(), QStringLiteral("primos01"));
    const double saveCpu = processCpuSeconds() - saveCpu0;
    r.cpuRuns = {s.cpuSeconds + saveCpu};
    bool ok = save >= 0;
    const QString ours = dir.filePath(QStringLiteral("primos01.txt"));
    const double oursMb = double(QFile(ours).size()) / 1e6;
    // A header line, then one line per item.
    ok = ok && countLines(ours) == r.items + 1;
    QFile::remove(ours);
    r.runs = {s.seconds + save};
    r.figures = {{"search_s", s.seconds},
                 {"save_s", save},
                 {"search_cpu_s", s.cpuSeconds},
                 {"save_cpu_s", saveCpu},
                 {"file_mb", oursMb}};

    const QString theirs = dir.filePath(QStringLiteral("peer.txt"));
    const std::optional<PeerRun> peer = runPeer(limit, theirs);
    if (peer) {
        // The peer lists 2 and not the two 1 items.
        const bool same = countLines(theirs) == r.items - 1;
        if (!same)
            std::fprintf(stderr, "%s: the peer printed another count of primes\n", name.c_str());
        ok = ok && same;
        r.figures.push_back({"peer_s", peer->seconds});
        r.figures.push_back({"wall_ratio", r.runs[0] / peer->seconds});
        r.figures.push_back({"peer_file_mb", double(QFile(theirs).size()) / 1e6});
        r.peer = "primesieve " + limit + " -t1 -p > file";
        r.peerCpu = peer->cpuSeconds;
        r.ratio = r.cpuRuns[0] / peer->cpuSeconds;
    } else {
        r.peer = "unavailable (primesieve not installed or failed)";
    }
    QFile::remove(theirs);
    if (!ok)
        std::fprintf(stderr, "%s: the saved file is not the list\n", name.c_str());
    r.goal = "list and save <= 0.5x the peer's CPU time";
    r.meets = ok && r.ratio && *r.ratio <= 0.5;
    return r;
}

Result startup(const char* self) {
    Result r("startup");
    for (int i = 0; i < 5; ++i) {
        const std::string cmd = std::string("'") + self + "' --startup-child";
        const double cpu0 = childrenCpuSeconds();
        const auto t0 = Clock::now();
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            break;
        char line[64] = {};
        if (!std::fgets(line, sizeof line, p))
            line[0] = 0;
        const double t = secondsSince(t0);
        pclose(p);
        if (std::strncmp(line, "painted", 7) == 0) {
            r.runs.push_back(t);
            r.cpuRuns.push_back(childrenCpuSeconds() - cpu0); // the started program's, whole
        }
    }
    r.goal = "start to first painted frame <= 300 ms";
    r.meets = !r.runs.empty() && median(r.runs) <= 0.3;
    return r;
}

int startupChild(int argc, char** argv) {
    startup::setUpProcess(); // as main() does
    QApplication app(argc, argv);
    Form1 form;
    struct PaintWatch : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                QTimer::singleShot(0, [] {
                    std::puts("painted");
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            return false;
        }
    } watch;
    form.surface()->installEventFilter(&watch);
    form.show();
    return app.exec();
}

const std::vector<std::string> kDefaultCases = {"search-3000",
                                                "search-1e7",
                                                "search-1e8",
                                                "search-1e9",
                                                "literal-vs-program-50000",
                                                "nested-gap",
                                                "stop-latency",
                                                "checkpoint-overhead",
                                                "event-latency",
                                                "repaint-rate",
                                                "save-1e8",
                                                "store-1e8",
                                                "list-save-1e9",
                                                "sysinfo-deep-hive",
                                                "startup"};

int runCase(const std::string& name, const char* self) {
    const double cpu0 = processCpuSeconds();
    std::optional<Result> r;
    if (name == "search-3000")
        r = searchCase(name, "3000", 0.05, 0, 5);
    else if (name == "search-1e7")
        r = searchCase(name, "10000000", 1.5, 0, 3);
    else if (name == "search-1e8")
        r = searchCase(name, "100000000", 0.4, 45, 3);
    else if (name == "search-1e9")
        r = searchCase(name, "1000000000", 0.3, 400, 1);
    else if (name == "search-max")
        r = searchCase(name, "4294967295", 1.2, 230, 1);
    else if (name == "list-save-1e9")
        r = listSave(name, "1000000000");
    else if (name == "list-save-max")
        r = listSave(name, "4294967295");
    else if (name == "literal-vs-program-50000")
        r = literalVsProgram();
    else if (name == "nested-gap")
        r = nestedGap();
    else if (name == "stop-latency")
        r = stopLatency();
    else if (name == "checkpoint-overhead")
        r = checkpointOverhead();
    else if (name == "event-latency")
        r = eventLatency();
    else if (name == "repaint-rate")
        r = repaintRate();
    else if (name == "save-1e8")
        r = save1e8();
    else if (name == "store-1e8")
        r = storeCase(name, 100000000, 5761456);
    else if (name == "store-max")
        r = storeCase(name, 4294967295u, 203280222);
    else if (name == "sysinfo-deep-hive")
        r = sysInfoDeepHive();
    else if (name == "startup")
        r = startup(self);
    if (!r) {
        std::fprintf(stderr, "unknown case: %s\n", name.c_str());
        return 2;
    }
    r->caseCpu = processCpuSeconds() - cpu0;
    print(*r);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 2 && std::strcmp(argv[1], "--startup-child") == 0)
        return startupChild(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        startup::setUpProcess(); // as main() does
        QApplication app(argc, argv);
        return runCase(argv[2], argv[0]);
    }
    std::vector<std::string> cases(argv + 1, argv + argc);
    if (cases.empty())
        cases = kDefaultCases;
    int status = 0;
    for (const auto& c : cases) {
        const std::string cmd = std::string("'") + argv[0] + "' --child '" + c + "'";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return 1;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p))
            std::fputs(buf, stdout);
        std::fflush(stdout);
        if (pclose(p) != 0)
            status = 1;
    }
    return status;
}
