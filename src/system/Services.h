#pragma once
// What the windows ask of the system, given to each window when it is made, so that a test can
// give its own: the time of day, today's date, the registry's hive file, the desktop's opener,
// the mount table, how long a volume may take to answer (Bounded.h), and a pause before each
// chunk a save writes (a slow disk). The defaults are the system's own. It does nothing itself.

#include "Bounded.h"
#include "Clock.h"
#include "MountTable.h"

#include <QString>

#include <cstdint>
#include <functional>

struct Services {
    std::function<clock_::TimeOfDay()> now = clock_::now;
    std::function<QString()> shortDate = clock_::shortDate;
    QString hivePath; // empty: registry::defaultHivePath()
    QString opener = QStringLiteral("xdg-open");
    std::function<std::vector<mounts::Mount>()> mounts = mounts::current;
    bounded::Limits volumes;
    std::function<void(int64_t written)> beforeChunk; // empty: none
};
