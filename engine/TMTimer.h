#pragma once

#include "engine/EffectFunctionRegistry.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TMEffect;

/// The one argument of a named effect function called by a timer control.
struct EffectCallRecord {
    uint32_t kind = 0; // 1 point, 2 range
    int32_t id = 0;    // the control's id
    TMEffect* owner = nullptr;
    uintptr_t user = 0; // the control's user word
    float t = 0.0f;     // progress
};

/// The progress of a call; 0 without one.
[[nodiscard]] inline float EffectProgress(const EffectCallRecord* call)
{
    return call ? call->t : 0.0f;
}

/// A control of a timer: a point or a range of the timer's time at which a named function is called.
struct TimerControlRecord {
    static constexpr uint32_t kPoint = 1;
    static constexpr uint32_t kRange = 2;
    static constexpr uint32_t kHasFunction = 16; // given with kind; AddControl keeps the function only with it

    uint32_t kind = 0; // kPoint or kRange (0: never fires)
    int32_t id = 0;
    float startTime = 0.0f; // seconds
    float endTime = 0.0f;   // seconds; ranges only
    EffectFunction function = nullptr;
    TMEffect* owner = nullptr;
    uintptr_t user = 0;
    bool active = true;
    bool inRange = false; // stored only: a range entered and not yet left
};

/// How the static effect tables set a timer up.
struct TimerSetupRecord {
    static constexpr uint8_t kDuration = 1;
    static constexpr uint8_t kDirection = 2;
    static constexpr uint8_t kType = 4;
    static constexpr uint8_t kNoCatchUp = 1; // in extra

    uint8_t flags = 0;
    uint8_t extra = 0;
    float duration = 0.0f;
    int32_t direction = 1;
    int32_t type = 1;
    bool running = false;
};

/// One timer of an effect instance: a clock from 0 to its duration (or endless), run forward or backward as a
/// usual, self-destructive, cycling or ping-pong timer, whose controls call named functions at points or over
/// ranges of its time. Main thread.
class TMTimer {
public:
    enum Direction : int32_t { Forward = 1, Backward = 2 };
    enum Type : int32_t { Usual = 1, SelfDestructive = 2, Cycle = 3, PingPong = 4 };

    explicit TMTimer(TMEffect* owner);
    virtual ~TMTimer();
    TMTimer(const TMTimer&) = delete;
    TMTimer& operator=(const TMTimer&) = delete;

    /// Reads one "timers/timer" element of the effect library.
    void Load(pugi::xml_node timer);
    void Setup(const TimerSetupRecord& setup);
    /// Back to the start (the end for a backward timer); not finished.
    void Restart();
    void SetRunning(bool running);
    bool AddControl(const TimerControlRecord& control);
    bool RemoveControl(int32_t id);
    bool ReplaceControl(const TimerControlRecord& control);
    bool SetControlActive(int32_t id, bool active);
    /// Whole cycles one Update steps one by one at most; the rest of a long frame is passed at once.
    static constexpr int kMaxCatchUpCycles = 1000;

    /// Advances the clock by dt seconds, calling the controls it passes. A timer that finishes or is stopped
    /// by one of its functions is not stepped further in the same call. Each whole cycle of a long frame is
    /// stepped, up to kMaxCatchUpCycles; cycles in which no control is due are passed in constant time.
    void Update(double dt);
    /// How many coming Update calls of dt would only move the clock (no control reached, no end, wrap or turn),
    /// at most `limit`.
    [[nodiscard]] uint32_t QuietUpdates(double dt, uint32_t limit) const;
    /// Leaves the timer where `count` quiet Update calls of dt would have left it.
    void SkipUpdates(uint32_t count, double dt);
    /// A cycling or ping-pong timer whose active controls are all ranges: it never ends and calls no point.
    [[nodiscard]] bool OnlyRepeats() const;

    [[nodiscard]] bool IsRunning() const { return mRunning; }
    [[nodiscard]] bool IsFinished() const { return mFinished; }
    [[nodiscard]] double GetClock() const { return mClock; }
    /// Puts the clock at that time without calling any control (the animation player keeps a time position).
    void SetClock(double clock) { mClock = clock; }
    [[nodiscard]] float GetDuration() const { return mDuration; }
    [[nodiscard]] int32_t GetDirection() const { return mDirection; }
    [[nodiscard]] int32_t GetType() const { return mType; }
    [[nodiscard]] bool IsPingForward() const { return mPingForward; }
    /// Whole cycles the last Update stepped one by one; the others it passed at once.
    [[nodiscard]] int GetCyclesStepped() const { return mCyclesStepped; }
    [[nodiscard]] const std::vector<TimerControlRecord>& GetControls() const { return mControls; }
    /// The "name" attribute that Load read; messages find the timer by it.
    [[nodiscard]] const std::string& GetName() const { return mName; }

protected:
    struct PendingCall {
        EffectFunction function;
        EffectCallRecord record;
    };
    /// The calls one evaluation files, in filing order; a few are held without a heap block.
    class PendingCalls {
    public:
        void Add(const PendingCall& call);
        [[nodiscard]] bool Empty() const { return mCount == 0; }
        /// Runs them in filing order.
        void Run();

    private:
        static constexpr size_t kHeld = 6;
        std::array<PendingCall, kHeld> mHeld{};
        size_t mCount = 0;
        std::vector<PendingCall> mMore; // past kHeld
    };

    /// An active control with a function: whole cycles call it.
    [[nodiscard]] bool HasDueControl() const;
    void Step(double dt);
    void StepForward(double dt);
    void StepBackward(double dt);
    /// Files the calls of every control between the previous clock t0 and the new clock t1, then runs them.
    void Evaluate(double t0, double t1);
    /// Sets the run and finish flags, keeping the owner's count of timers that step.
    void SetState(bool running, bool finished);
    static void File(PendingCalls& calls, const TimerControlRecord& control, float t);

    TMEffect* mOwner = nullptr;                // borrowed: the effect that made the timer
    bool mResetInUpdate = false;               // Setup gave a new duration during this Update
    double mClock = 0.0;                       // seconds, 0..duration
    bool mPingForward = true;                  // ping-pong: running forward
    bool mFinished = false;                    // a usual or self-destructive timer reached its end
    bool mNoCatchUp = false;                   // Update does not step whole durations one by one
    int mCyclesStepped = 0;                    // whole cycles the last Update stepped one by one
    std::vector<TimerControlRecord> mControls; // in one block: every step walks them
    float mDuration = 0.0f;                    // seconds; -1 endless
    int32_t mDirection = Forward;
    int32_t mType = 0;
    bool mRunning = false;
    std::string mName;
};
