/*
 * Gives plain line edits an accessible interface that answers both as text and as editable text,
 * reading and changing the field only through the QLineEdit's own calls.
 * installLineEditAccessibility puts a factory in Qt's accessibility lookup, and from then on Qt
 * asks it whenever it needs an interface for a QLineEdit. The factory answers only for fields in
 * Normal echo mode. Every other object gets null, so other factories or Qt's stock answer handle
 * it. All editing calls end in replaceText, which splices a copy of the text and sets it as a
 * whole, and leaves a read-only field untouched.
 */
#include "LineEditAccessible.h"

#include <QLineEdit>

namespace {
// A field that hides or masks its input, and any other class, gets null here.
QAccessibleInterface* lineEditFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLineEdit"))
        if (auto* edit = qobject_cast<QLineEdit*>(object);
            edit && edit->echoMode() == QLineEdit::Normal)
            return new LineEditAccessible(edit);
    return nullptr;
}
} // namespace

void forms::installLineEditAccessibility() {
    // The function-local static runs the lambda only once, so calling this from several windows
    // installs the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(lineEditFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

LineEditAccessible::LineEditAccessible(QLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* LineEditAccessible::edit() const {
    return static_cast<QLineEdit*>(widget());
}

// This one object serves both text interfaces; any other interface type goes to the widget base.
void* LineEditAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

// Value is the live text. A Name that the base leaves empty falls back to the placeholder, so an
// unlabelled field with the placeholder "Search" reads as "Search".
QString LineEditAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return edit()->text();
    QString s = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && s.isEmpty())
        s = edit()->placeholderText();
    return s;
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text) {
    // Other texts go to the base. A Value write to a read-only field is dropped without notice.
    if (t != QAccessible::Value)
        return QAccessibleWidget::setText(t, text);
    if (!edit()->isReadOnly())
        edit()->setText(text);
}

QAccessible::State LineEditAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !edit()->isReadOnly();
    s.readOnly = edit()->isReadOnly();
    s.selectableText = true;
    return s;
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // A line edit has at most one selection, so any index but 0, or no selected text, reports 0 to
    // 0.
    if (selectionIndex != 0 || !edit()->hasSelectedText())
        return;
    *startOffset = edit()->selectionStart();
    *endOffset = edit()->selectionEnd();
}

int LineEditAccessible::selectionCount() const {
    return edit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        edit()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    // The end offset becomes a length: (2, 5) selects three characters starting at 2.
    if (selectionIndex == 0)
        edit()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const {
    return edit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position) {
    edit()->setCursorPosition(position);
}

QString LineEditAccessible::text(int startOffset, int endOffset) const {
    // A reversed range gives empty text; mid itself clips a range that runs past the end.
    if (startOffset > endOffset)
        return {};
    return edit()->text().mid(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const {
    return static_cast<int>(edit()->text().size());
}

QRect LineEditAccessible::characterRect(int offset) const {
    // Measured from the caret, whose place the field tells.
    const QString shown = edit()->text();
    if (offset < 0 || offset >= shown.size())
        return {};
    const QFontMetrics metrics = edit()->fontMetrics();
    const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The x position is the caret's centre shifted by the width between the cursor and the offset.
    // With the cursor at 4 and offset 2, this subtracts the widths of characters 2 and 3.
    const int x = caret.center().x() + metrics.horizontalAdvance(shown.left(offset)) -
                  metrics.horizontalAdvance(shown.left(edit()->cursorPosition()));
    const QRect r(x, caret.top(), metrics.horizontalAdvance(shown[offset]), caret.height());
    return QRect(edit()->mapToGlobal(r.topLeft()), r.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const {
    return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
}

QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // No attributes of its own, over the whole line at once.
    const int count = characterCount();
    // The offset just past the last character, count itself, still counts as inside the single run
    // 0..count; only offsets outside that get -1 for both ends.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = count;
    return {};
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    // -2 is read as the caret position and -1 as past the end.
    if (offset == -2)
        offset = cursorPosition();
    const bool pastTheEnd = offset == -1 || offset >= characterCount();
    // Character and line boundaries past the end still go to the base implementation.
    if (pastTheEnd && (boundaryType == QAccessible::WordBoundary ||
                       boundaryType == QAccessible::SentenceBoundary)) {
        // Nothing starts there, as no character does.
        *startOffset = *endOffset = -1;
        return {};
    }
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

void LineEditAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, {});
}

void LineEditAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // "abcdef" with start 1, end 3 and "X" becomes "aXdef". A reversed range or a read-only field
    // changes nothing.
    if (edit()->isReadOnly() || startOffset > endOffset)
        return;
    QString now = edit()->text();
    now.replace(startOffset, endOffset - startOffset, text);
    edit()->setText(now);
}
