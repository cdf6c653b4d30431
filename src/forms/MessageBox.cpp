#include "MessageBox.h"

#include "DialogWindow.h"
#include "Pacer.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {
MessageBox::Handler& answerer() {
    static MessageBox::Handler a;
    return a;
}
MessageBox::ProgramWords& words() {
    static MessageBox::ProgramWords w;
    return w;
}
std::vector<QPointer<QDialog>>& openBoxes() {
    static std::vector<QPointer<QDialog>> boxes;
    return boxes;
}

QString withoutTrailingBlanks(QString s) {
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

const char* const kAnswer = "answer"; // the number a button answers, on each button

// The toolkit's box, held to the lines it is given: the toolkit would wrap any line wider than
// about 500 pixels again, and the summary must stay on one line.
class Box : public QMessageBox {
  public:
    QLabel* prompt = nullptr;

  protected:
    // The toolkit lays the box out again when it is shown and whenever its style or font
    // changes, turning the label's wrapping back on for a wide line.
    bool event(QEvent* e) override {
        const bool done = QMessageBox::event(e);
        if (isVisible() && prompt && prompt->wordWrap())
            settle();
        return done;
    }

  private:
    void settle() {
        if (!prompt || !layout())
            return;
        prompt->setWordWrap(false);
        layout()->activate();
        const QSize least = layout()->totalMinimumSize();
        setFixedSize(std::max(width(), least.width()), least.height());
        forms::keepOverOpener(this);
    }
};
} // namespace

void MessageBox::setProgramWords(ProgramWords w) {
    words() = std::move(w);
}
const MessageBox::ProgramWords& MessageBox::programWords() {
    return words();
}

int MessageBox::defaultAnswer(int style) {
    return (style & 7) == 4 ? Yes : Ok;
}

int MessageBox::MsgBox(const QString& prompt, int style, const std::optional<QString>& title) {
    const QString& programTitle = words().title;
    const Shown box{prompt, style,
                    title.value_or(programTitle.isEmpty() ? QCoreApplication::applicationName()
                                                          : programTitle)};
    // Whatever is on screen when a box opens must be painted first.
    Pacer::flush();

    if (answerer()) {
        const Handler answer = answerer(); // it may replace itself
        return answer(box);
    }

    const std::unique_ptr<QMessageBox> mb = build(box);
    openBoxes().emplace_back(mb.get());
    mb->exec();
    std::erase_if(openBoxes(), [&](const QPointer<QDialog>& p) { return p == mb.get() || !p; });
    // The button pressed; Esc and the close box press the escape button (No, or the only one).
    if (const QAbstractButton* pressed = mb->clickedButton())
        return pressed->property(kAnswer).toInt();
    // Closed without a button (closeOpenBoxes).
    return defaultAnswer(style) == Yes ? No : Ok;
}

std::unique_ptr<QMessageBox> MessageBox::build(const Shown& box) {
    auto made = std::make_unique<Box>();
    Box* d = made.get();
    // The toolkit puts the program's name on a window whose title is empty; a single blank
    // keeps an explicitly empty title bar empty.
    d->setWindowTitle(box.title.isEmpty() ? QStringLiteral(" ") : box.title);
    const QWidget* below = forms::opener();
    QScreen* screen = below ? below->screen() : QGuiApplication::primaryScreen();
    if (screen)
        d->setScreen(screen);
    d->setIcon(iconOf(box.style));
    d->setTextFormat(Qt::PlainText);
    d->prompt = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    Q_ASSERT(d->prompt);
    d->prompt->setObjectName(QStringLiteral("prompt"));

    // The toolkit's own buttons, bearing the program's captions when it has given them.
    auto add = [&](QMessageBox::StandardButton which, const QString& caption, int answer) {
        QPushButton* b = d->addButton(which);
        if (!caption.isEmpty())
            b->setText(caption);
        b->setProperty(kAnswer, answer);
        return b;
    };
    QPushButton* first = nullptr;
    if ((box.style & 7) == 4) {
        first = add(QMessageBox::Yes, words().yes, Yes);
        d->setEscapeButton(add(QMessageBox::No, words().no, No));
    } else {
        first = add(QMessageBox::Ok, words().ok, Ok);
        d->setEscapeButton(first);
    }
    forms::keepOverOpener(d);
    // The default button has the focus, wherever the platform's order puts it.
    d->setDefaultButton(first);
    first->setFocus();

    // The lines, then a narrower measure if the box would still not fit on the screen, then
    // fewer lines if it would be too tall.
    d->ensurePolished();
    QLabel* text = d->prompt;
    const QFontMetrics metrics = text->fontMetrics();
    const int limit = screen ? lineWidthLimit(*screen) : 640;
    text->setText(wrapText(box.prompt, metrics, limit));
    if (screen) {
        const QSize room =
            screen->availableGeometry().size() - QSize(forms::kFrameWidthPx, forms::kFrameHeightPx);
        auto least = [d] {
            d->layout()->activate();
            return d->layout()->totalMinimumSize();
        };
        if (const int excess = least().width() - room.width(); excess > 0)
            text->setText(wrapText(box.prompt, metrics, std::max(1, limit - excess)));
        if (const int excess = least().height() - room.height(); excess > 0) {
            const int lines = int(text->text().count(QLatin1Char('\n'))) + 1;
            const int fewer = (excess + metrics.lineSpacing() - 1) / metrics.lineSpacing();
            text->setText(cutMiddleLines(text->text(), lines - fewer));
        }
    }
    // A screen reader names the box by its title, or by its text when the title bar is empty
    // (it then leaves out the text label it has already said).
    d->setAccessibleName(box.title.trimmed().isEmpty() ? text->text() : box.title);
    return made;
}

QString MessageBox::cutMiddleLines(const QString& text, int lines) {
    QStringList all = text.split(QLatin1Char('\n'));
    lines = std::max(lines, 3);
    if (all.size() <= lines)
        return text;
    // Keep as many lines before the cut as after it, or one more.
    const qsizetype after = (lines - 1) / 2;
    const qsizetype before = lines - 1 - after;
    all.erase(all.begin() + before, all.end() - after);
    all.insert(before, QString(QChar(0x2026)));
    return all.join(QLatin1Char('\n'));
}

QString MessageBox::wrapText(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    auto fits = [&](const QString& s) {
        return metrics.horizontalAdvance(withoutTrailingBlanks(s)) <= maxWidth;
    };
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (fits(paragraph)) {
            lines << paragraph;
            continue;
        }
        // Pieces that end just after a "/" or, unless the paragraph is a path (whose folder
        // names may hold blanks), after a blank; packed as many to a line as fit.
        const bool path = paragraph.startsWith(QLatin1Char('/'));
        const qsizetype linesBefore = lines.size();
        QString line;
        qsizetype start = 0;
        for (qsizetype i = 0; i < paragraph.size(); ++i) {
            const QChar c = paragraph[i];
            const bool breaks = c == QLatin1Char('/') || (!path && c == QLatin1Char(' '));
            if (!breaks && i + 1 < paragraph.size())
                continue;
            QString piece = paragraph.mid(start, i + 1 - start);
            start = i + 1;
            if (!line.isEmpty() && !fits(line + piece)) {
                lines << withoutTrailingBlanks(line);
                line.clear();
            }
            if (line.isEmpty() && lines.size() > linesBefore && piece.trimmed().isEmpty())
                continue; // a continued line does not start with a blank
            if (line.isEmpty() && !fits(piece)) {
                const bool blank = piece.endsWith(QLatin1Char(' '));
                piece = metrics.elidedText(withoutTrailingBlanks(piece), Qt::ElideMiddle, maxWidth);
                if (blank)
                    piece += QLatin1Char(' ');
            }
            line += piece;
        }
        if (!line.isEmpty())
            lines << withoutTrailingBlanks(line);
    }
    return lines.join(QLatin1Char('\n'));
}

int MessageBox::lineWidthLimit(const QScreen& screen) {
    return screen.availableGeometry().width() * 5 / 8;
}

void MessageBox::setAnswerer(Handler a) {
    answerer() = std::move(a);
}

void MessageBox::closeOpenBoxes() {
    for (const auto& box : openBoxes())
        if (box)
            box->reject();
}
