// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SongPlayerThread.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// What a stand-in reads of its player, written on the player's thread.
struct Reading {
    mutable std::mutex lock;
    bool made = false; // or failed to be: then error says why
    QString error;
    std::uint64_t applied = 0; // the stand-in's last call done
    double position = 0; // seconds, as the player reported it
    Clock::time_point at; // when
    bool advancing = false; // it moved since the reading before
    double rate = 1;
};

// The way to the thread while it runs; closed once it ends, after which
// nothing more is posted (the window's thread may still drop a stand-in).
struct Mailbox {
    std::mutex lock;
    QObject* worker = nullptr;

    void post(std::function<void()> call)
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (worker != nullptr)
            QMetaObject::invokeMethod(worker, std::move(call), Qt::QueuedConnection);
    }
};

} // namespace

struct SongPlayerThread::Players {
    struct Entry {
        std::unique_ptr<SongPlayer> player;
        std::shared_ptr<Reading> reading;
        bool playing = false;
        double rate = 1;
    };

    // Read and written on the player's thread alone.
    std::map<std::uint64_t, Entry> entries;
    QTimer* timer = nullptr;
    QObject* worker = nullptr;
    // The window's thread's.
    std::uint64_t lastId = 0;
    Mailbox mailbox;

    void read(Entry& entry, bool onTimer)
    {
        if (!entry.player)
            return;
        const double position = entry.player->position();
        const QString error = entry.player->error();
        const Clock::time_point now = Clock::now();
        Reading& reading = *entry.reading;
        const std::lock_guard<std::mutex> hold(reading.lock);
        // Only readings a timer's period apart tell whether the song moves:
        // just sought, a player reports where it was sent until it sounds.
        reading.advancing = onTimer && entry.playing && position > reading.position;
        reading.position = position;
        reading.at = now;
        reading.rate = entry.rate;
        if (!error.isEmpty())
            reading.error = error;
    }

    // The position is read while any player plays, and only then.
    void follow()
    {
        const bool playing = std::any_of(entries.begin(), entries.end(),
            [](const auto& entry) { return entry.second.player && entry.second.playing; });
        if (playing && timer == nullptr) {
            timer = new QTimer(worker);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, worker, [this] {
                for (auto& [id, entry] : entries) {
                    if (entry.playing)
                        read(entry, true);
                }
            });
        }
        if (timer == nullptr)
            return;
        if (playing && !timer->isActive())
            timer->start(PositionEveryMs);
        else if (!playing)
            timer->stop();
    }
};

namespace {

class StandIn final : public SongPlayer {
public:
    StandIn(std::shared_ptr<SongPlayerThread::Players> players, std::uint64_t id, std::shared_ptr<Reading> reading)
        : m_players(std::move(players))
        , m_id(id)
        , m_reading(std::move(reading))
    {
    }

    ~StandIn() override
    {
        // The player ends on its own thread; nothing here waits for it.
        m_players->mailbox.post([players = m_players, id = m_id] {
            players->entries.erase(id);
            players->follow();
        });
    }

    void seek(double seconds) override
    {
        m_sought = std::max(0.0, seconds);
        m_seekCall = call([seconds](SongPlayer& player) { player.seek(seconds); });
    }

    void play() override
    {
        m_playing = true;
        call([](SongPlayer& player) { player.play(); }, [](auto& entry) { entry.playing = true; });
    }

    void pause() override
    {
        m_playing = false;
        call([](SongPlayer& player) { player.pause(); }, [](auto& entry) { entry.playing = false; });
    }

    bool isPlaying() const override { return m_playing; }

    double position() const override
    {
        const std::lock_guard<std::mutex> hold(m_reading->lock);
        // Not yet there: where it was sent, as a player still opening says.
        if (!m_reading->made || m_seekCall > m_reading->applied)
            return m_sought;
        double position = m_reading->position;
        if (m_reading->advancing && m_playing) {
            const double since = std::chrono::duration<double>(Clock::now() - m_reading->at).count();
            position += std::clamp(since, 0.0, SongPlayerThread::LongestCarrySeconds) * m_reading->rate;
        }
        return position;
    }

    void setRate(double rate) override
    {
        call([rate](SongPlayer& player) { player.setRate(rate); }, [rate](auto& entry) { entry.rate = rate; });
    }

    void setMuted(bool muted) override
    {
        call([muted](SongPlayer& player) { player.setMuted(muted); });
    }

    QString error() const override
    {
        const std::lock_guard<std::mutex> hold(m_reading->lock);
        return m_reading->error;
    }

    bool isMade() const
    {
        const std::lock_guard<std::mutex> hold(m_reading->lock);
        return m_reading->made;
    }

private:
    using Entry = SongPlayerThread::Players::Entry;

    // Passes a call on to the player, in order, and reads it after; its number.
    std::uint64_t call(
        std::function<void(SongPlayer&)> what, std::function<void(Entry&)> note = [](Entry&) {})
    {
        const std::uint64_t number = ++m_calls;
        m_players->mailbox.post(
            [players = m_players, id = m_id, number, what = std::move(what), note = std::move(note)] {
                const auto found = players->entries.find(id);
                if (found == players->entries.end())
                    return;
                Entry& entry = found->second;
                note(entry);
                QString failure;
                if (entry.player) {
                    try {
                        what(*entry.player);
                    } catch (const std::exception& error) {
                        failure = QString::fromLocal8Bit(error.what());
                    }
                }
                {
                    const std::lock_guard<std::mutex> hold(entry.reading->lock);
                    entry.reading->applied = number;
                    if (!failure.isEmpty())
                        entry.reading->error = failure;
                }
                players->read(entry, false);
                players->follow();
            });
        return number;
    }

    std::shared_ptr<SongPlayerThread::Players> m_players;
    std::uint64_t m_id;
    std::shared_ptr<Reading> m_reading;
    std::uint64_t m_calls = 0;
    std::uint64_t m_seekCall = 0;
    double m_sought = 0;
    bool m_playing = false;
};

} // namespace

SongPlayerThread::SongPlayerThread() = default;

SongPlayerThread::~SongPlayerThread()
{
    if (!m_thread)
        return;
    {
        const std::lock_guard<std::mutex> hold(m_players->mailbox.lock);
        // After every call posted before: the players end here, then the loop.
        QMetaObject::invokeMethod(
            m_worker,
            [players = m_players] {
                players->entries.clear();
                if (players->timer != nullptr)
                    players->timer->stop();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        m_players->mailbox.worker = nullptr;
    }
    if (!m_thread->wait(QDeadlineTimer(EndPatienceMs))) {
        // Held up in the sound server's hands (a server that froze while a
        // player was being made): left to end with the process, which is
        // ending, rather than holding its end up without limit.
        (void)m_thread.release();
        return;
    }
    delete m_worker;
}

std::unique_ptr<SongPlayer> SongPlayerThread::open(Maker make)
{
    if (!m_thread) {
        m_players = std::make_shared<Players>();
        m_thread = std::make_unique<QThread>();
        // Named, so that a look at the process (top -H) tells it apart.
        m_thread->setObjectName(QStringLiteral("kinetar-song"));
        m_worker = new QObject;
        m_worker->moveToThread(m_thread.get());
        m_players->worker = m_worker;
        m_players->mailbox.worker = m_worker;
        m_thread->start();
    }
    const std::uint64_t id = ++m_players->lastId;
    auto reading = std::make_shared<Reading>();
    m_players->mailbox.post([players = m_players, id, reading, make = std::move(make)] {
        QString why;
        std::unique_ptr<SongPlayer> player;
        try {
            player = make(why);
        } catch (const std::exception& error) {
            why = QString::fromLocal8Bit(error.what());
        }
        if (!player && why.isEmpty())
            why = QStringLiteral("the song's player cannot be opened");
        Players::Entry& entry = players->entries[id];
        entry.reading = reading;
        entry.player = std::move(player);
        const std::lock_guard<std::mutex> hold(reading->lock);
        reading->made = true;
        reading->error = entry.player ? entry.player->error() : why;
    });
    return std::make_unique<StandIn>(m_players, id, std::move(reading));
}

bool SongPlayerThread::isMade(const SongPlayer& player)
{
    const auto* standIn = dynamic_cast<const StandIn*>(&player);
    return standIn == nullptr || standIn->isMade();
}
