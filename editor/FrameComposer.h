// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ServoGuard.h"
#include "link/CommandFrame.h"
#include "model/StepTable.h"
#include "model/TextRecipe.h"
#include "playback/TickTimer.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The command frame's one writer. Every pose the robot is to get, whoever
// makes it (the sliders, the playback, a rehearsal, a scrub, a drag, the
// command line's playback), comes here: it is kept within the end stops of
// the robot's profile, takes the trim and is encoded into the frame.
//
// A channel whose end stops are the sliders' whole range is not touched, so
// that with the default profile every frame is the one its pose gives, a
// file's values beyond that range included. Once a profile narrows a
// channel, no frame carries a value of it beyond its end stops.
//
// A source may hold the frame (a rehearsal while it plays, ramps or
// scrubs): while its Hold lives, the poses of every other source are
// refused, so that nothing jumps in between its poses.
//
// A robot found again whose last pose is known would jump from there to the
// frame's pose: rampFrom() leads it there at the largest change per tick,
// one tick of the ramp clock at a time, the sources' poses meanwhile setting
// where it leads. The playback's own poses are never ramped: they end the
// ramp, so that "START" plays exactly as timed.
class FrameComposer {
public:
    explicit FrameComposer(CommandFrame& frame);
    FrameComposer(const FrameComposer&) = delete;
    FrameComposer& operator=(const FrameComposer&) = delete;
    ~FrameComposer();

    const CommandFrame& frame() const { return m_frame; }

    // The end stops of the profile in use, and the largest change a ramp makes a tick.
    void setEndStops(const ServoLimits& limits);
    const ServoLimits& endStops() const { return m_stops; }
    // Bit k set: channel k's end stops leave out part of the sliders' range.
    unsigned narrowedChannels() const { return m_narrowed; }

    // The pose as the end stops let it through; the channels moved are set
    // in `clamped` (bit k for channel k).
    ServoPositions withinEndStops(const ServoPositions& pose, unsigned* clamped = nullptr) const;

    // The frame held for one source until this token goes (or release()).
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();
        void release();
        explicit operator bool() const { return m_composer != nullptr; }

    private:
        friend class FrameComposer;
        Hold(FrameComposer* composer, std::uint64_t number);
        FrameComposer* m_composer = nullptr;
        std::uint64_t m_number = 0;
    };
    // The newest hold wins: an older token that goes later lets go of nothing.
    [[nodiscard]] Hold hold(FrameSource source);
    std::optional<FrameSource> heldBy() const { return m_heldBy; }

    // The pose of `source` within the end stops, with the trim, into the
    // frame; the pose the frame carries now. Nothing is written while
    // another source holds the frame: nothing then.
    std::optional<ServoPositions> write(FrameSource source, const ServoPositions& pose, int trim);
    // What the frame carries, as the robot reads it; nothing before the first frame.
    std::optional<ServoPositions> carried() const { return FramePositions(m_frame.OutFrame); }
    // Forgets the frame: the robot gets nothing until the next pose (a
    // fresh start in tests and benchmarks).
    void clear();

    // The robot stands at `pose` (it got it last): the frame leads it from
    // there to the sources' pose by a ramp, at once where a pose is known,
    // else from the first pose a source writes. Nothing when it stands within
    // one tick of it.
    void rampFrom(const ServoPositions& pose);
    bool ramping() const { return m_rampAt.has_value(); }
    // The pose of `source` reached by a ramp from the frame's pose (at once
    // while there is none); false (nothing done) while another source holds
    // the frame.
    bool rampTo(FrameSource source, const ServoPositions& pose, int trim);
    // The ramp's clock, 50 ms a tick while it leads; tests tick it by hand.
    TickTimer& rampTimer() { return m_rampTimer; }
    // Told when a ramp begins to lead (true) and when it has arrived or
    // was ended by the playback (false).
    std::function<void(bool ramping)> onRampChanged;

    // Told when a frame is built where there was none (at start, or after clear()).
    std::function<void()> onFirstFrame;

    // Told the channels that the end stops clamped (bit k for channel k)
    // whenever that set changes: 0 once a frame passes whole again.
    std::function<void(unsigned channels)> onClampedChanged;

    static constexpr const char* ClampSource
        = QT_TRANSLATE_NOOP("FrameComposer", "Ochrona serw: kanał %1 przycięty do granic");
    static inline const QString ClampText = QString::fromUtf8(ClampSource);
    // Channels' names are the profile's: they stay as they are.
    static TextRecipe clampText(const QString& channels) { return { "FrameComposer", ClampSource, { channels } }; }

private:
    CommandFrame& m_frame;
    ServoLimits m_stops;
    unsigned m_narrowed = 0;
    unsigned m_clamped = 0;
    std::optional<FrameSource> m_heldBy;
    std::uint64_t m_holds = 0; // the number of the newest hold

    void encode(const ServoPositions& pose, int trim);
    void rampTick();
    void endRamp();

    std::optional<ServoPositions> m_rampAt; // where the robot stands while a ramp leads it
    bool m_rampTold = false;
    std::optional<ServoPositions> m_pose; // the sources' latest pose, within the end stops
    int m_trim = 0;
    TickTimer m_rampTimer { 50 };
};
