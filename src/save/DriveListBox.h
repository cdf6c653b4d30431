#pragma once
// The drive list: a drop-down of the volumes the user can save to, each shown by its mount
// point: "/" first, then the volumes of the home and current folders and the user's own
// volumes (removable media, other disks, network shares), read from the mount table it is given
// (MountTable.h).
// Listing touches no volume; a volume is first asked whether it is ready when the user picks
// it, and that question never holds the window for more than a couple of seconds. It raises
// Change when the user picks another entry. It does not move the folder list by itself.

#include "Bounded.h"
#include "MountTable.h"

#include <QComboBox>

class DriveListBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DriveListBox(const std::vector<mounts::Mount>& mounts, QWidget* parent = nullptr);

    // The root path of the chosen entry; empty when none is chosen.
    QString Drive() const;
    // Shows the entry for `root` (adding it when missing) without raising Change.
    void showDrive(const QString& root);

    // The entries for `mounts` and the home and current folders: "/" first, the others sorted.
    static QStringList volumes(const std::vector<mounts::Mount>& mounts, const QString& home,
                               const QString& current);

    // Whether `root` can be read now, asked through the bounded worker (Bounded.h): an answer
    // that takes longer than `limits` allow counts as "not ready", and a volume still holding an
    // earlier question is not asked again.
    static bool isReady(const QString& root, const bounded::Limits& limits = {});

  signals:
    void Change();

  private:
    bool m_quiet = false;
};
