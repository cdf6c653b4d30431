#pragma once
// The list box as a screen reader knows it: a list named with its item count, holding one
// plain container whose children are the rows. A screen reader that presents a list counts its
// children one by one, and looks for the focused one from the first; with the rows one level
// down, that costs one child whatever the list's length, while a row still tells its place
// ("n of m") through its container. A row's interface is made only when something asks for
// that row, and only the last kCachedRows made are kept, besides the selected row, which stays
// for as long as it is selected. Each row reads its item's text; the selected row is selected
// and focused. Selection moves are told to the screen reader, paced, and so is the item count
// when the list takes the focus. It works through the list box's public face only (count, item
// text, selection, where a row is drawn) and changes nothing in the list.

#include "AccessibleNotices.h"

#include <QAccessibleWidget>
#include <QObject>
#include <QPointer>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

class ListBox;
class ListRowsAccessible;

// Where Qt passes attributes on to screen readers (from 6.8), the list tells its length as
// "setsize" and each row its place as "posinset": newer screen readers read those before they
// count the rows shown.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
class ListAttributes : public QAccessibleAttributesInterface {
  public:
    QList<QAccessible::Attribute> attributeKeys() const override {
        return {QAccessible::Attribute::Custom};
    }
    QVariant attributeValue(QAccessible::Attribute key) const override;

  protected:
    // The list, or none once it is gone, and the row's index in it (none for the list itself).
    virtual std::pair<const ListBox*, std::optional<int>> place() const = 0;
};
#else
struct ListAttributes {};
#endif

// The list: its name, with the item count, and its one child, the rows' container. It does
// not expose the list's scroll bar, and the scroll bar tells no value changes of its own: the
// rows tell where the list stands.
class ListBoxAccessible : public QAccessibleWidget, public ListAttributes {
  public:
    explicit ListBoxAccessible(ListBox* list);
    ~ListBoxAccessible() override;

    // Gives `list` its interface and sends its selection notices. The list box calls it once.
    static void watch(ListBox* list);
    // "Números primos, 431 elementos": the name given to the list and its item count.
    static QString nameWithCount(const QString& name, qint64 count);

    QString text(QAccessible::Text t) const override;
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    ListRowsAccessible* rows() const;
    ListBox* list() const;

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    void* interface_cast(QAccessible::InterfaceType t) override;
    std::pair<const ListBox*, std::optional<int>> place() const override;
#endif

  private:
    mutable QAccessible::Id m_rows = 0;
};

// The rows' container: no name, no text, nothing to present; its children are the rows, made
// when asked for. It reads as focused while the list has the focus, so that a search for the
// focused object ends here instead of going through the rows.
class ListRowsAccessible : public QAccessibleInterface {
  public:
    static constexpr int kCachedRows = 256;

    explicit ListRowsAccessible(ListBox* list) : m_list(list) {}
    ~ListRowsAccessible() override;

    bool isValid() const override { return !m_list.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Client; }
    QAccessible::State state() const override;
    QAccessibleInterface* focusChild() const override;

    // How many row interfaces exist now.
    int rowsMade() const { return static_cast<int>(m_rows.size()); }

  private:
    QPointer<ListBox> m_list;
    mutable std::unordered_map<int, QAccessible::Id> m_rows; // row index -> its interface
    mutable std::deque<int> m_made;                          // row indexes, oldest first
};

// One row of a list box: its item's text, its place on screen, selected or not.
class ListRowAccessible : public QAccessibleInterface, public ListAttributes {
  public:
    ListRowAccessible(ListBox* list, int index) : m_list(list), m_index(index) {}

    int index() const { return m_index; }
    const ListBox* list() const { return m_list; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    void* interface_cast(QAccessible::InterfaceType t) override;
    std::pair<const ListBox*, std::optional<int>> place() const override;
#endif

  private:
    QPointer<ListBox> m_list;
    int m_index;
};

// Sends a list box's notices: selected (and focused, when the list has the focus) on the row
// that the selection moved to, paced; and the list's new name when it takes the focus with
// another item count than the one last told. It follows the selection only while somebody
// listens, so a search that moves it very often pays nothing otherwise.
class ListBoxNotices : public QObject {
  public:
    explicit ListBoxNotices(ListBox* list);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow(bool listening);
    void send();

    ListBox* m_list;
    NoticePacer m_pacer;
    QMetaObject::Connection m_following;
    qint64 m_toldCount = -1;
};
