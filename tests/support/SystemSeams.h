#pragma once
// What tests give the windows in place of the system's services (Services.h): a date, an
// opener, a hive file, volumes that never answer.

#include "Bounded.h"
#include "Files.h"
#include "Registry.h"
#include "Services.h"

#include <QSet>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

// Services whose today's short date is `date`, the others the system's.
inline Services datedServices(const QString& date) {
    Services services;
    services.shortDate = [date] { return date; };
    return services;
}

// Services whose registry hive is the file at `path`, the others the system's.
inline Services hiveAt(const QString& path) {
    Services services;
    services.hivePath = path;
    return services;
}

// The desktop's opener for the windows given services(): a script that records every line it
// is started with (its own path, then its arguments), or the program `opener` when one is
// given, such as one that does not exist. It starts nothing itself.
class TestOpener {
  public:
    TestOpener() : m_program(m_dir.filePath("opener.sh")) {
        // Should the script not be written, nothing real may start in its place.
        if (!files::writeRecorder(m_program, m_dir.filePath("started")))
            m_program = m_dir.filePath("no-opener");
    }
    explicit TestOpener(const QString& opener) : m_program(opener) {}

    const QString& program() const { return m_program; }
    Services services() const {
        Services services;
        services.opener = m_program;
        return services;
    }
    // The lines the recording opener has been started with, so far.
    QString recorded() const {
        QFile f(m_dir.filePath("started"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

  private:
    QTemporaryDir m_dir;
    QString m_program;
};

// A hive file at `path` for the windows given services() and the registry functions given
// path(); the log of the keys opened starts empty. It never touches the user's own hive.
class TestHive {
  public:
    explicit TestHive(const QString& path) : m_path(path) { registry::clearOpenLog(); }

    const QString& path() const { return m_path; }
    Services services() const { return hiveAt(m_path); }
    // Puts a file holding `text` at the path in place of the one there (read-only if asked).
    bool write(const QByteArray& text, bool readOnly = false) const {
        QFile::remove(m_path);
        if (!files::writeFile(m_path, text))
            return false;
        return !readOnly ||
               QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    }

  private:
    QString m_path;
};

// Places that never answer, as a volume whose server is gone, for the calls given limits(): the
// bounded worker's threads on them wait until this ends, and callers wait `allowedMs` for them.
// asked() counts the threads started on those places. At its end the threads are let go and
// waited for, so that no test finds a place still held by another's.
class SilentPlaces {
  public:
    SilentPlaces(const QStringList& places, int allowedMs)
        : m_places(places.begin(), places.end()), m_allowedMs(allowedMs) {}
    ~SilentPlaces() {
        m_release.set_value();
        for (const QString& place : m_places)
            for (int i = 0; i < 5000 && bounded::held(place); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SilentPlaces(const SilentPlaces&) = delete;
    SilentPlaces& operator=(const SilentPlaces&) = delete;
    int asked() const { return *m_asked; }
    bounded::Limits limits() const {
        return {m_allowedMs,
                [places = m_places, asked = m_asked, gate = m_gate](const QString& place) {
                    if (places.contains(place)) {
                        ++*asked;
                        gate.wait();
                    }
                }};
    }

  private:
    QSet<QString> m_places;
    int m_allowedMs;
    std::shared_ptr<std::atomic<int>> m_asked = std::make_shared<std::atomic<int>>(0);
    std::promise<void> m_release;
    std::shared_future<void> m_gate = m_release.get_future().share();
};
