#pragma once
// The yield of long work: lets the window events that wait run, in the order they came, then
// returns. It is cheap enough to call very often: the event loop runs only when it has not begun
// a run for 0.3 ms, so no event waits longer than that (plus the work between two yields, or the
// run under way when it came), and a yield with nothing to do costs a few nanoseconds.
// Signals let tests and the benchmark act at each yield, whether the loop runs or not; they
// change nothing else.

#include <QObject>

namespace events {
// Tells of every yield: `starting` before any events are processed, `ended` at its end.
class Yields : public QObject {
    Q_OBJECT
  public:
    static Yields& instance();
    bool connected() const; // whether anybody hears either signal
  signals:
    void starting();
    void ended();
};

// Returns whether anything ran: the event loop, or a receiver of Yields' signals.
bool yieldToEvents();

// For work that yields very often and has nothing to do at a yield that runs nothing: the yields
// it may pass by at once, and whether the next one will run anything.
//
// How many of the next yields will surely run nothing (nobody hears Yields and the clock is
// not due to be read); 0 when the next one might.
int quietYields();
// Counts n yields that ran nothing, as n calls of yieldToEvents() would; n at most quietYields().
void passQuietYields(int n);
// Whether the next yieldToEvents() will run anything; decided now and kept for that yield.
bool yieldWillRun();
} // namespace events
