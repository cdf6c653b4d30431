#pragma once
// The folder list: the folder tree of the drive that holds the current path, with every folder
// on the way to it opened and the current path highlighted. Hidden folders are left out, except
// those that the current path goes through. Double-click or Enter on a folder makes it the
// current path; a single click only highlights. Subfolders are read when their folder is first
// expanded. The volumes are those of the mount table it is given. Every question to the file system
// goes through the bounded worker (Folders.h), so a volume that doesn't answer makes its folders
// unavailable after a couple of seconds instead of holding the window. It reads folders only; it
// knows nothing of files or of the drive list's entries.

#include "Folders.h"

#include <QTreeWidget>

class DirListBox : public QTreeWidget {
    Q_OBJECT
  public:
    using Mounts = std::function<std::vector<mounts::Mount>()>;
    explicit DirListBox(Mounts mounts = mounts::current, bounded::Limits limits = {},
                        QWidget* parent = nullptr);

    // The current path: absolute, "/" separated, no trailing separator except on a root.
    QString path() const { return m_path; }
    // The root of the tree: the drive that the current path lies on.
    QString root() const;
    // Makes `folder` the current path. A folder reached through a link onto another drive
    // becomes the link's target on that drive. False, with nothing changed, when it is not a
    // folder that can be read, or when it doesn't answer in time.
    bool setPath(const QString& folder);
    // Whether the current path still names the folder it named when it was chosen (the same
    // device and inode). ESTALE when it names another one now (the volume that held it was
    // taken away), ETIMEDOUT when it doesn't answer, or what the system says of it.
    sys::Status stillChosen() const;

    // The item that stands for `folder`, when the tree shows it.
    QTreeWidgetItem* itemFor(const QString& folder) const;
    static QString pathOf(const QTreeWidgetItem* item);

  signals:
    void pathChanged(const QString& path);

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QTreeWidgetItem* addFolder(QTreeWidgetItem* parent, const QString& path, const QString& label);
    bool fill(QTreeWidgetItem* item);
    void open(QTreeWidgetItem* item);

    mounts::VolumeOf volumeOf() const { return mounts::lookup(m_mounts()); }

    Mounts m_mounts;
    bounded::Limits m_limits;
    QString m_path;
    folders::Identity m_id;
};
