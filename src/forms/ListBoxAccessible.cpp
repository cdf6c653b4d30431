/*
 * Builds the accessible tree for a ListBox. The list's interface has exactly one child, a rows
 * container, whose children are per-row interfaces made when first asked for and kept by
 * registered Id in a bounded cache. watch installs, once per process, a factory for the list and
 * for its vertical scroll bar, and it gives each list a ListBoxNotices. That notices object,
 * parented to the list, tells of the selected row's focus and selection through a pacer, but only
 * while assistive technology listens. On focus it also sends NameChanged when the item count
 * differs from the one last told. With Qt 6.8 or later, the list and its rows also report setsize
 * and posinset attributes.
 */
#include "ListBoxAccessible.h"

#include "ListBox.h"

#include <QAccessibleEvent>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <utility>

namespace {
// Child indexes and counts are ints, so a larger list shows at most this many rows to
// accessibility.
constexpr qint64 kMaxChildren = std::numeric_limits<int>::max(); // children are counted in int

// The list box a scroll bar belongs to, if it is one's vertical bar.
ListBox* listOfScrollBar(QObject* object) {
    // The walk stops at the nearest ListBox above the bar, and it returns that list only when the
    // bar is its vertical bar.
    auto* bar = qobject_cast<QScrollBar*>(object);
    for (QObject* up = bar ? bar->parent() : nullptr; up; up = up->parent())
        if (auto* list = qobject_cast<ListBox*>(up))
            return list->verticalScrollBar() == bar ? list : nullptr;
    return nullptr;
}

// The vertical bar gets a plain widget interface with the ScrollBar role, so it offers no value
// interface.
QAccessibleInterface* listFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ListBox"))
        if (auto* list = qobject_cast<ListBox*>(object))
            return new ListBoxAccessible(list);
    // The list's scroll bar, with no value to tell: a search moves it tens of times a second.
    if (className == QLatin1String("QScrollBar") && listOfScrollBar(object))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ScrollBar);
    return nullptr;
}
} // namespace

ListBoxAccessible::ListBoxAccessible(ListBox* list) : QAccessibleWidget(list, QAccessible::List) {}

ListBoxAccessible::~ListBoxAccessible() {
    // m_rows is the Id of the rows container; that container, and with it its cached rows, goes
    // with the list's interface.
    if (m_rows)
        QAccessible::deleteAccessibleInterface(m_rows);
}

void ListBoxAccessible::watch(ListBox* list) {
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    Q_UNUSED(installed);
    new ListBoxNotices(list);
    // The predicates pick out interfaces of the kinds made here: a ListBoxAccessible for the list,
    // and one with no value interface for the bar.
    a11y::dropStaleInterface(list, [](QAccessibleInterface* iface) {
        return dynamic_cast<ListBoxAccessible*>(iface) != nullptr;
    });
    a11y::dropStaleInterface(list->verticalScrollBar(),
                             [](QAccessibleInterface* iface) { return !iface->valueInterface(); });
}

QString ListBoxAccessible::nameWithCount(const QString& name, qint64 count) {
    // A name "Primes" with a count of 3 becomes "Primes, 3 elementos"; a count of 1 takes the
    // singular form.
    return name + (count == 1 ? QStringLiteral(", 1 elemento")
                              : QStringLiteral(", %1 elementos").arg(count));
}

ListBox* ListBoxAccessible::list() const {
    return static_cast<ListBox*>(widget());
}

QString ListBoxAccessible::text(QAccessible::Text t) const {
    const QString s = QAccessibleWidget::text(t);
    // Only a non-empty Name gets the count appended.
    return t == QAccessible::Name && !s.isEmpty() ? nameWithCount(s, list()->ListCount()) : s;
}

ListRowsAccessible* ListBoxAccessible::rows() const {
    // The container is looked up by its Id on each call. If it was never made, or was deleted
    // elsewhere, a new one is registered and its Id replaces the old one.
    if (auto* made = static_cast<ListRowsAccessible*>(QAccessible::accessibleInterface(m_rows)))
        return made;
    auto* rows = new ListRowsAccessible(list());
    m_rows = QAccessible::registerAccessibleInterface(rows);
    return rows;
}

QAccessibleInterface* ListBoxAccessible::child(int index) const {
    return index == 0 ? rows() : nullptr;
}

int ListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return child && child == rows() ? 0 : -1;
}

QAccessibleInterface* ListBoxAccessible::childAt(int x, int y) const {
    // Any point inside the list's rectangle lands on the rows container, which resolves the row
    // itself.
    return rect().contains(x, y) ? rows() : nullptr;
}

QAccessibleInterface* ListBoxAccessible::focusChild() const {
    if (QAccessibleInterface* row = rows()->focusChild())
        return row;
    return QAccessibleWidget::focusChild();
}

ListRowsAccessible::~ListRowsAccessible() {
    for (const auto& [index, id] : m_rows)
        QAccessible::deleteAccessibleInterface(id);
}

QWindow* ListRowsAccessible::window() const {
    return m_list ? m_list->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ListRowsAccessible::parent() const {
    return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
}

int ListRowsAccessible::childCount() const {
    return m_list ? static_cast<int>(std::min(m_list->ListCount(), kMaxChildren)) : 0;
}

// m_rows maps each row index to its Id, and m_made keeps those indexes in the order they were
// made. A dead Id is replaced in place, so the row keeps its turn. A new row goes last, and once
// the cache holds more than kCachedRows, the oldest is deleted. If the oldest is the selected row,
// the next oldest goes instead: with m_made starting [5, 9] and row 5 selected, row 9 is dropped.
QAccessibleInterface* ListRowsAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    const auto known = m_rows.find(index);
    if (known != m_rows.end())
        if (QAccessibleInterface* row = QAccessible::accessibleInterface(known->second))
            return row;
    auto* row = new ListRowAccessible(m_list, index);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(row);
    if (known != m_rows.end()) { // it was deleted behind our back; it keeps its turn
        known->second = id;
        return row;
    }
    m_rows.emplace(index, id);
    m_made.push_back(index);
    if (m_made.size() > static_cast<size_t>(kCachedRows)) {
        // The oldest goes, unless it is the selected row: a screen reader holds on to that one.
        auto oldest = m_made.begin();
        if (*oldest == m_list->ListIndex())
            ++oldest;
        QAccessible::deleteAccessibleInterface(m_rows[*oldest]);
        m_rows.erase(*oldest);
        m_made.erase(oldest);
    }
    return row;
}

int ListRowsAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const ListRowAccessible*>(child);
    // A row from another list, or one past a count that has since shrunk, is not a child.
    if (!row || row->list() != m_list || row->index() >= childCount())
        return -1;
    return row->index();
}

QAccessibleInterface* ListRowsAccessible::childAt(int x, int y) const {
    if (!m_list)
        return nullptr;
    // The global point is mapped into the viewport, and indexAt gives -1 outside it or below the
    // last row.
    const qint64 index = m_list->indexAt(m_list->viewport()->mapFromGlobal(QPoint(x, y)));
    return index >= 0 && index < kMaxChildren ? child(static_cast<int>(index)) : nullptr;
}

QRect ListRowsAccessible::rect() const {
    if (!m_list)
        return {};
    const QWidget* viewport = m_list->viewport();
    return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
}

QAccessible::State ListRowsAccessible::state() const {
    QAccessible::State s;
    if (!m_list) {
        s.invalid = true;
        return s;
    }
    s.focused = m_list->hasFocus();
    s.invisible = !m_list->isVisible();
    return s;
}

QAccessibleInterface* ListRowsAccessible::focusChild() const {
    const qint64 selected = m_list ? m_list->ListIndex() : -1;
    // A focused row exists only while the list has focus and its selected index fits in an int.
    if (m_list && m_list->hasFocus() && selected >= 0 && selected < kMaxChildren)
        return child(static_cast<int>(selected));
    return nullptr;
}

bool ListRowAccessible::isValid() const {
    // A row interface can outlive its item when the store shrinks; it then reports itself invalid
    // instead of being removed.
    return m_list && m_index < m_list->ListCount();
}

QWindow* ListRowAccessible::window() const {
    return m_list ? m_list->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ListRowAccessible::parent() const {
    if (!m_list)
        return nullptr;
    // The parent goes through the list's interface, so it is the same container that handed this
    // row out.
    auto* list = dynamic_cast<ListBoxAccessible*>(QAccessible::queryAccessibleInterface(m_list));
    return list ? list->rows() : nullptr;
}

QString ListRowAccessible::text(QAccessible::Text t) const {
    return t == QAccessible::Name && m_list ? m_list->List(m_index) : QString();
}

QRect ListRowAccessible::rect() const {
    if (!m_list)
        return {};
    // A row scrolled out of view has no rectangle.
    const QRect row = m_list->itemRect(m_index);
    if (row.isEmpty())
        return {};
    return QRect(m_list->viewport()->mapToGlobal(row.topLeft()), row.size());
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Only the Custom key is answered. For row index 4 of a 10-item list, the map holds setsize 10 and
// posinset 5; the list itself carries setsize alone.
QVariant ListAttributes::attributeValue(QAccessible::Attribute key) const {
    const auto [list, index] = place();
    if (key != QAccessible::Attribute::Custom || !list)
        return {};
    QHash<QString, QString> attributes{
        {QStringLiteral("setsize"), QString::number(list->ListCount())}};
    if (index)
        attributes.insert(QStringLiteral("posinset"), QString::number(*index + 1));
    return QVariant::fromValue(attributes);
}

void* ListBoxAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::AttributesInterface)
        return static_cast<QAccessibleAttributesInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

std::pair<const ListBox*, std::optional<int>> ListBoxAccessible::place() const {
    return {list(), std::nullopt};
}

void* ListRowAccessible::interface_cast(QAccessible::InterfaceType t) {
    return t == QAccessible::AttributesInterface
               ? static_cast<QAccessibleAttributesInterface*>(this)
               : nullptr;
}

// An invalid row reports no list, so its attributes come back empty.
std::pair<const ListBox*, std::optional<int>> ListRowAccessible::place() const {
    return {isValid() ? m_list.data() : nullptr, m_index};
}
#endif

QAccessible::State ListRowAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.focusable = true;
    // The selected row is the list's current row: the one the arrow keys move from.
    if (m_list->ListIndex() == m_index) {
        s.selected = true;
        s.focused = true;
    }
    // A valid row that is out of view is marked offscreen.
    if (m_list->itemRect(m_index).isEmpty())
        s.offscreen = true;
    return s;
}

ListBoxNotices::ListBoxNotices(ListBox* list)
    : QObject(list), m_list(list), m_pacer([this] { send(); }) {
    connect(&a11y::ListeningNotifier::instance(), &a11y::ListeningNotifier::changed, this,
            &ListBoxNotices::follow);
    follow(a11y::listening());
    list->installEventFilter(this);
}

void ListBoxNotices::follow(bool listening) {
    // selectionChanged is connected only while something listens, and m_following holds that
    // connection so it can be dropped when listening stops.
    if (listening && !m_following)
        m_following = connect(m_list, &ListBox::selectionChanged, this, [this] { m_pacer.post(); });
    else if (!listening && m_following)
        disconnect(std::exchange(m_following, {}));
}

bool ListBoxNotices::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::FocusIn && a11y::listening()) {
        // The name carries the item count; a screen reader keeps the name it was last told,
        // so a new count is told before Qt tells of the focus, once this event is over.
        if (m_list->ListCount() != m_toldCount) {
            m_toldCount = m_list->ListCount();
            QAccessibleEvent renamed(m_list, QAccessible::NameChanged);
            a11y::send(renamed);
        }
        // The row that has the focus is told on the next turn of the event loop.
        QMetaObject::invokeMethod(
            this, [this] { m_pacer.post(); }, Qt::QueuedConnection);
    }
    // The filter only watches; the event always goes on to the list.
    return QObject::eventFilter(watched, event);
}

void ListBoxNotices::send() {
    const qint64 selected = m_list->ListIndex();
    auto* list = dynamic_cast<ListBoxAccessible*>(QAccessible::queryAccessibleInterface(m_list));
    // Nothing is sent without a ListBoxAccessible, a selection, or an index that fits in an int.
    if (!list || selected < 0 || selected >= kMaxChildren)
        return;
    QAccessibleInterface* row = list->rows()->child(static_cast<int>(selected));
    if (!row)
        return;
    // Focus is told only while the list has the keyboard focus; Selection is told either way.
    if (m_list->hasFocus()) {
        QAccessibleEvent focus(row, QAccessible::Focus);
        a11y::send(focus);
    }
    QAccessibleEvent selection(row, QAccessible::Selection);
    a11y::send(selection);
}
