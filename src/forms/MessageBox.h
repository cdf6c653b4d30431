#pragma once
// The modal message box, the toolkit's own (QMessageBox), told by its style number: 0 OK, 16
// critical icon + OK, 36 question icon + Yes/No (Yes the default button, with the focus, in
// whatever order the platform puts the buttons), 48 exclamation icon + OK, 64 information icon
// + OK. It answers 1 for OK, 6 for Yes and 7 for No. A box given no title bears the program's
// title; an explicit empty title shows an empty title bar. The program's title and the buttons'
// captions are the program's to give (setProgramWords); until it does, a box bears the
// application's name and the toolkit's own captions. The text keeps its lines as given unless
// one is wider than five eighths of the screen's available width; such a line is broken after a
// blank or a "/" (a line that is a path only after a "/", at its folders), and a piece still too
// wide is shortened in its middle. A text too tall for the screen loses lines from its middle,
// where a line "…" stands for them, so the buttons stay on screen. The box is transient for the
// window that opened it. Screen readers hear it as an alert named by its title, or by its text
// when the title bar is empty. A test's answerer (setAnswerer) takes the real box's place, so
// no test ever blocks. It does not decide what any window says, nor what the program is called.

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFontMetrics;
class QScreen;

class MessageBox {
  public:
    enum Answer { Ok = 1, Yes = 6, No = 7 };
    struct Shown {
        QString prompt;
        int style = 0;
        QString title; // as shown in the title bar
    };
    using Handler = std::function<int(const Shown&)>;

    // What the program puts into every box: its title, for a box given none, and the captions
    // of the buttons. An empty word leaves the default in place.
    struct ProgramWords {
        QString title;
        QString ok;
        QString yes;
        QString no;
    };
    static void setProgramWords(ProgramWords words);
    // Read back only by tests: no box shows all the words at once.
    static const ProgramWords& programWords();

    static int MsgBox(const QString& prompt, int style = 0,
                      const std::optional<QString>& title = std::nullopt);

    // The seam: while `answerer` is set, every box is handed to it, never shown, and MsgBox
    // returns its answer. Empty to show real boxes again.
    static void setAnswerer(Handler answerer);
    // The answer of the box's default button.
    static int defaultAnswer(int style);

    // Closes every real box that is open (their MsgBox calls return the default answer).
    static void closeOpenBoxes();

    // The real box for `box`, laid out for the screen it opens on but not shown: what MsgBox
    // runs when no seam answers. Its text label is named "prompt".
    static std::unique_ptr<QMessageBox> build(const Shown& box);
    // `text` as a box lays it out for lines of at most `maxWidth` pixels in `metrics`.
    static QString wrapText(const QString& text, const QFontMetrics& metrics, int maxWidth);
    // The widest a line of a box's text may be on `screen`: five eighths of its available width.
    static int lineWidthLimit(const QScreen& screen);
    // `text` without lines from its middle, a line "…" in their place, so that it keeps at most
    // `lines` lines (at least three: the first, "…" and the last); unchanged when it has no more.
    static QString cutMiddleLines(const QString& text, int lines);
};
