#pragma once
// Fixtures over the forms layer's one seam, the message box's answers, and over the yield's
// signals; and what tests read or set of the forms layer that the program never needs: the
// pointer shown, a window's outer size.

#include "Events.h"
#include "Form.h"
#include "MessageBox.h"
#include "MousePointer.h"
#include "Scoped.h"
#include "Twips.h"

#include <QCursor>
#include <QGuiApplication>

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

// While alive, every message box is answered here and never shown: first with `answers`, in
// order, then by `handler`, else with the box's default button. The boxes are recorded from the
// scope's start. An inner scope answers with its own handler until it ends (answers it leaves
// unused stay queued); once the outermost ends, boxes are real again and the record is empty.
// It decides no answer itself.
class ScopedAnswers : public Scoped<ScopedAnswers> {
  public:
    explicit ScopedAnswers(std::initializer_list<int> answers = {},
                           MessageBox::Handler handler = {})
        : m_handler(std::move(handler)) {
        forget();
        record().answers.assign(answers);
    }
    explicit ScopedAnswers(MessageBox::Handler handler) : ScopedAnswers({}, std::move(handler)) {}

    // The boxes shown since the scope began or since forget().
    const std::vector<MessageBox::Shown>& shown() const { return record().shown; }
    // How many of them were answered by default because nothing was scripted.
    int unscripted() const { return record().unscripted; }
    // Starts the record of boxes afresh (and drops the answers still queued).
    void forget() {
        record() = {};
        apply();
    }

  private:
    friend Scoped<ScopedAnswers>;
    // What nested scopes share.
    struct Record {
        std::deque<int> answers;
        std::vector<MessageBox::Shown> shown;
        int unscripted = 0;
    };
    static Record& record() {
        static Record r;
        return r;
    }
    void apply() const {
        MessageBox::setAnswerer([handler = m_handler](const MessageBox::Shown& box) {
            Record& r = record();
            r.shown.push_back(box);
            if (!r.answers.empty()) {
                const int answer = r.answers.front();
                r.answers.pop_front();
                return answer;
            }
            if (handler)
                return handler(box);
            ++r.unscripted;
            return MessageBox::defaultAnswer(box.style);
        });
    }
    static void restoreDefault() {
        record() = {};
        MessageBox::setAnswerer(nullptr);
    }
    MessageBox::Handler m_handler;
};

// While alive, `before` runs at the start of every yield and `after` at its end. It does not
// change how the yield runs events.
class ScopedYieldHook {
  public:
    explicit ScopedYieldHook(std::function<void()> before, std::function<void()> after = {}) {
        const events::Yields* yields = &events::Yields::instance();
        if (before)
            QObject::connect(yields, &events::Yields::starting, &m_receiver, std::move(before));
        if (after)
            QObject::connect(yields, &events::Yields::ended, &m_receiver, std::move(after));
    }

  private:
    QObject m_receiver; // its end disconnects both
};

// The application-wide pointer on show: pointer::kHourglass or pointer::kDefault.
inline int shownPointer() {
    const QCursor* shown = QGuiApplication::overrideCursor();
    return shown && shown->shape() == Qt::WaitCursor ? pointer::kHourglass : pointer::kDefault;
}

// Resizes `form` to the outer Width and Height given in twips, as Form reckons them.
inline void setOuterSizeTwips(Form& form, double width, double height) {
    form.resize(std::max(1, twips::toPx(width) - 2 * Form::kFramePx),
                std::max(1, twips::toPx(height) - Form::kCaptionPx - 2 * Form::kFramePx));
}
