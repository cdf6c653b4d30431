/*
 * Turns a mount table's text into Mount records through libmount, reads the process's own table,
 * and finds the mount that holds a path. parse hands the text to libmount through an in-memory
 * stream, and collect walks the parsed table in order, dropping unusable points and keeping only
 * the last mount on each point. volumeOf uses within to pick the longest containing point, and
 * lookup wraps one table in a shared, immutable copy for later calls.
 */
#include "MountTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <libmount.h>
#include <memory>

namespace mounts {
namespace {

using Table = std::unique_ptr<libmnt_table, decltype(&mnt_unref_table)>;

// The mounts of a parsed table, in its order. libmount skips the lines it can't read.
std::vector<Mount> collect(libmnt_table* table) {
    std::vector<Mount> mounts;
    libmnt_iter* it = mnt_new_iter(MNT_ITER_FORWARD);
    libmnt_fs* fs = nullptr;
    while (it && mnt_table_next_fs(table, it, &fs) == 0) {
        const char* target = mnt_fs_get_target(fs);
        const QByteArray point = target ? QByteArray(target) : QByteArray();
        Mount m;
        m.point = QFile::decodeName(point);
        // Dropped when the point isn't absolute or doesn't come back to the same bytes after
        // decoding and re-encoding.
        if (!point.startsWith('/') || QFile::encodeName(m.point) != point)
            continue;
        m.type = mnt_fs_get_fstype(fs);
        m.source = mnt_fs_get_source(fs);
        const char* options = mnt_fs_get_options(fs);
        m.readOnly = options && mnt_optstr_get_option(options, "ro", nullptr, nullptr) == 0;
        // A later mount on the same point hides the earlier one, so only the latest is kept, at
        // the end.
        std::erase_if(mounts, [&](const Mount& o) { return o.point == m.point; });
        mounts.push_back(m);
    }
    mnt_free_iter(it);
    return mounts;
}

} // namespace

std::vector<Mount> parse(const QByteArray& table) {
    Table parsed(mnt_new_table(), mnt_unref_table);
    // fmemopen takes a non-const buffer, hence the copy; an empty text opens no stream and gives
    // no mounts.
    QByteArray text = table;
    FILE* stream = text.isEmpty() ? nullptr : fmemopen(text.data(), text.size(), "r");
    if (!parsed || !stream) {
        if (stream)
            std::fclose(stream);
        return {};
    }
    mnt_table_parse_stream(parsed.get(), stream, "mountinfo");
    std::fclose(stream);
    return collect(parsed.get());
}

std::vector<Mount> current() {
    for (const char* name : {"/proc/self/mountinfo", "/proc/self/mounts"})
        if (QFile table(QString::fromLatin1(name)); table.open(QIODevice::ReadOnly))
            if (auto mounts = parse(table.readAll()); !mounts.empty())
                return mounts;
    return {};
}

bool within(const QString& path, const QString& folder) {
    if (folder == QLatin1String("/"))
        return path.startsWith('/');
    // The prefix must end at a separator: /mnt/a/b lies within /mnt/a, but /mnt/ab does not.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == '/');
}

QString volumeOf(const QString& path, const std::vector<Mount>& mounts) {
    QString best = QDir::rootPath();
    for (const Mount& m : mounts)
        if (m.point.size() > best.size() && within(path, m.point))
            best = m.point;
    return best;
}

VolumeOf lookup(std::vector<Mount> mounts) {
    const auto table = std::make_shared<const std::vector<Mount>>(std::move(mounts));
    return [table](const QString& path) { return volumeOf(path, *table); };
}

} // namespace mounts
