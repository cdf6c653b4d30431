#include "Bounded.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>

namespace bounded {
namespace {

// How long an answer may take before the window is let paint meanwhile.
constexpr int kPatienceMs = 50;

struct State {
    std::mutex mutex;
    std::condition_variable answered;
    QSet<QString> held; // places with a thread that has not come back
};
State& state() {
    static State s;
    return s;
}

// The window keeps painting while the caller waits, when the caller is the window's thread.
void keepPainting() {
    if (const auto* app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Starts `body` on a detached thread with a small stack: what it runs is a system call or a short
// read, and the C library keeps the stacks of finished threads mapped for reuse, which would
// otherwise take room kept for the list under an address-space limit. False when no thread can
// be had.
bool startThread(std::function<void()> body) {
    constexpr size_t kStackBytes = 256 * 1024;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, kStackBytes);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            const std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(p));
            (*f)();
            return nullptr;
        },
        owned.get());
    pthread_attr_destroy(&attr);
    if (started != 0)
        return false;
    owned.release(); // the thread has it now
    return true;
}

} // namespace

bool run(const QString& place, std::function<void()> work, const Limits& limits) {
    State& s = state();
    struct Call {
        bool done = false;
    };
    const auto call = std::make_shared<Call>();
    {
        const std::lock_guard lock(s.mutex);
        if (s.held.contains(place))
            return false; // its thread is still out there: don't send another one after it
        s.held.insert(place);
    }
    const bool started = startThread([call, place, before = limits.before, work = std::move(work)] {
        if (before)
            before(place);
        work();
        State& s = state();
        const std::lock_guard lock(s.mutex);
        s.held.remove(place);
        call->done = true;
        s.answered.notify_all();
    });
    if (!started) {
        const std::lock_guard lock(s.mutex);
        s.held.remove(place);
        return false; // no thread to ask from: the place can't be asked safely
    }
    // An answer that comes at once (nearly always) is taken without handling any event, so that
    // nothing else runs in the middle of the caller's work; a slow one lets the window paint.
    using Clock = std::chrono::steady_clock;
    const auto begun = Clock::now();
    const auto deadline = begun + std::chrono::milliseconds(limits.allowedMs);
    const auto patience =
        begun + std::chrono::milliseconds(std::min(kPatienceMs, limits.allowedMs));
    std::unique_lock lock(s.mutex);
    if (s.answered.wait_until(lock, patience, [&] { return call->done; }))
        return true;
    while (!call->done && Clock::now() < deadline) {
        lock.unlock();
        keepPainting();
        lock.lock();
        s.answered.wait_until(lock,
                              std::min(deadline, Clock::now() + std::chrono::milliseconds(20)),
                              [&] { return call->done; });
    }
    return call->done;
}

bool held(const QString& place) {
    const std::lock_guard lock(state().mutex);
    return state().held.contains(place);
}

} // namespace bounded
