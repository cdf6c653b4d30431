#pragma once
// The bounded worker: file-system calls that could hang on a volume that never answers (a
// network share whose server is gone, a stalled FUSE file system) are made on a thread of their
// own, and the caller waits for them only for the time allowed (about two seconds). Meanwhile
// the window keeps painting; the user's input waits for the answer. A call that has not answered
// in time counts as unavailable and its thread is left behind, to end whenever the volume
// answers.
//
// Calls name the place they touch (a volume's mount point, a file's path). While a thread left
// behind on a place has not come back, further calls on that place answer "unavailable" at once
// without starting another thread: a silent volume holds one thread at most.
//
// The work runs on another thread, so it must own everything it uses (capture by value) and
// touch no widgets. This knows nothing of what the work does.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace bounded {

constexpr int kTimeAllowedMs = 2000;

// How long a caller waits, and what runs on the worker before each work, with its place (a
// volume that never answers, for a test).
struct Limits {
    int allowedMs = kTimeAllowedMs;
    std::function<void(const QString& place)> before;
};

// Runs `work` away from this thread; true when it has finished within the time allowed. False
// when it did not, when `place` is still held by a thread left behind, or when no thread could
// be started; `work` may then still run, later.
bool run(const QString& place, std::function<void()> work, const Limits& limits = {});

// The answer of `work`, or none when it did not come in time (see run).
template <class T>
std::optional<T> ask(const QString& place, std::function<T()> work, const Limits& limits = {}) {
    const auto answer = std::make_shared<std::optional<T>>();
    if (!run(
            place, [answer, work = std::move(work)] { *answer = work(); }, limits))
        return std::nullopt;
    return std::move(*answer);
}

// Whether a thread left behind on `place` has not come back yet.
bool held(const QString& place);

} // namespace bounded
