#include "Events.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <algorithm>
#include <chrono>
#include <optional>

namespace {
using Clock = std::chrono::steady_clock;

// Decides at each yield whether the event loop has to run; it never runs the loop nor looks at
// any event itself. Whatever can be waiting (input handed over by the display connection's
// reader thread, posted events, due timers) reaches the loop only through the event
// dispatcher's wake-up, which Qt does not let us observe, and asking the system is a system
// call, costlier than the whole check may be. So the loop runs whenever it has not run for
// kMaxQuiet: nothing waits longer than that plus one stretch between yields, and events are
// never reordered, only taken a little later.
//
// Reading the clock costs more than the rest of a yield, so it is read only every few yields:
// as many as took about kReadEvery the last time, judging by how long they took.
class Pace {
  public:
    static constexpr Clock::duration kMaxQuiet = std::chrono::microseconds(300);
    static constexpr Clock::duration kReadEvery = std::chrono::microseconds(20);
    static constexpr int kMaxStride = 256;

    // Yields to come that will not read the clock.
    int quiet() const { return m_countdown - 1; }
    void pass(int n) { m_countdown -= n; }

    bool due() {
        if (--m_countdown > 0)
            return false;
        const Clock::time_point now = Clock::now();
        const Clock::duration took = now - m_lastRead;
        // The yields since the last read took `took`; space the next read so they take about
        // kReadEvery.
        const auto stride = took.count() > 0 ? m_stride * kReadEvery.count() / took.count()
                                             : Clock::rep(kMaxStride);
        m_stride = static_cast<int>(std::clamp<Clock::rep>(stride, 1, kMaxStride));
        m_countdown = m_stride;
        m_lastRead = now;
        return now - m_lastRun >= kMaxQuiet;
    }
    // The loop has just run, from the last read on. What arrived while it ran (a repaint can
    // take most of kMaxQuiet) waits no longer than the rest of kMaxQuiet from the loop's start;
    // the time it took is not the yields' own.
    void ran() {
        m_lastRun = m_lastRead;
        m_lastRead = Clock::now();
    }

  private:
    Clock::time_point m_lastRun{};
    Clock::time_point m_lastRead{};
    int m_stride = 1;
    int m_countdown = 0;
};

Pace& pace() {
    static Pace p;
    return p;
}

// Whether the next yield's loop is due, when yieldWillRun() has already decided it.
std::optional<bool>& decided() {
    static std::optional<bool> d;
    return d;
}
} // namespace

events::Yields& events::Yields::instance() {
    static auto* yields = new Yields; // lives as long as the program
    return *yields;
}

bool events::Yields::connected() const {
    static const QMetaMethod starting = QMetaMethod::fromSignal(&Yields::starting);
    static const QMetaMethod ended = QMetaMethod::fromSignal(&Yields::ended);
    return isSignalConnected(starting) || isSignalConnected(ended);
}

bool events::yieldToEvents() {
    Yields& yields = Yields::instance();
    const bool heard = yields.connected();
    if (heard)
        emit yields.starting();
    const bool due = decided() ? *decided() : pace().due();
    decided().reset();
    if (due) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        pace().ran();
    }
    if (heard)
        emit yields.ended();
    return heard || due;
}

int events::quietYields() {
    if (Yields::instance().connected() || decided())
        return 0;
    return std::max(0, pace().quiet());
}

void events::passQuietYields(int n) {
    pace().pass(n);
}

bool events::yieldWillRun() {
    if (!decided())
        decided() = pace().due();
    return *decided() || Yields::instance().connected();
}
