#pragma once

#include "engine/EffectFunctionRegistry.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class TMCandyWidget;
class TMIEffect;
class TMParticleSystem;
class TMTimer;
struct AnimFrameTiming;
struct EffectTargetList;
struct WidgetEffectTarget;
namespace Pyxo {
class Graphics;
} // namespace Pyxo

/// A parameter slot that hosts fill and effect functions read: its number and the type of what it points to.
template <class T>
struct EffectSlot {
    int32_t id = 0;
};

/// The parameter slots, with what each points to. A number may serve two kinds of host with different types.
// The animation player's: its current frame, the current sequence's timing, its end-of-sequence flag.
inline constexpr EffectSlot<int32_t> kEffectParamAnimFrame{1};
inline constexpr EffectSlot<AnimFrameTiming> kEffectParamAnimTiming{2};
inline constexpr EffectSlot<bool> kEffectParamAnimEnded{3};
// A widget's: its offset x, offset y, then float scale; its scale point x, y; itself; its children.
inline constexpr EffectSlot<int> kEffectParamWidgetOffset{3};
inline constexpr EffectSlot<int> kEffectParamWidgetScalePoint{5};
inline constexpr EffectSlot<TMCandyWidget> kEffectParamWidget{6};
inline constexpr EffectSlot<std::vector<WidgetEffectTarget>> kEffectParamWidgetTargets{7};
// A scene item's or item part's: its drawables and its visibility.
inline constexpr EffectSlot<EffectTargetList> kEffectParamTargetList{256};
inline constexpr EffectSlot<bool> kEffectParamVisible{257};
// Up to four particle systems the effect's functions make and keep.
inline constexpr std::array<EffectSlot<TMParticleSystem>, 4> kEffectParamParticles{{{258}, {259}, {260}, {261}}};
// The graphics of the draw that sent "render_ps"; only valid during it.
inline constexpr EffectSlot<Pyxo::Graphics> kEffectParamGraphics{262};
// An item part's anchor x and y, its orientation name and whether it is mirrored.
inline constexpr EffectSlot<int32_t> kEffectParamAnchorX{263};
inline constexpr EffectSlot<int32_t> kEffectParamAnchorY{264};
inline constexpr EffectSlot<std::string> kEffectParamOrientation{265};
inline constexpr EffectSlot<bool> kEffectParamMirror{266};

/// The message a host sends each time it draws, with kEffectParamGraphics bound to the draw's graphics.
inline constexpr char kEffectRenderMessage[] = "render_ps";

/// An effect instance built from a named entry of the effect library: timers by id whose controls call named
/// functions, parameter slots that the host points at its own properties, the host's TMIEffect as target, and
/// named messages ("onshow", "onhide", "oncreate", "render_ps", ...) that start, stop, pause or resume timers or
/// call a function. The host owns it and advances it each frame. Main thread.
class TMEffect {
public:
    enum Command : uint32_t { Stop = 1, Start = 2, Resume = 3, Pause = 4, Call = 5 };

    /// One command of a named message.
    struct MessageCommand {
        TMTimer* timer = nullptr; // borrowed from the effect's timers; null for "call"
        uint32_t command = 0;
        bool enabled = true;
        EffectMessageFunction function = nullptr; // "call" only; null when the name did not resolve
    };

    TMEffect();
    virtual ~TMEffect();
    TMEffect(const TMEffect&) = delete;
    TMEffect& operator=(const TMEffect&) = delete;

    /// False when the effect has no message of that name; else runs its commands and returns true.
    bool SendMessage(const char* name);
    /// SendMessage(kEffectRenderMessage), which a host sends with every draw: most effects hold no such message
    /// and pass it by on a flag.
    bool SendRenderMessage() { return mHasRenderMessage && SendMessage(kEffectRenderMessage); }
    /// Advances every running, unfinished timer in id order (only while enabled).
    void Update(float dt);

    [[nodiscard]] TMTimer* GetTimer(int32_t id) const;
    /// False, with nothing added, when the id is taken.
    bool AddTimer(int32_t id);
    /// Points the slot at the value, replacing what it held; a null value reads back as unbound.
    template <class T>
    void Bind(EffectSlot<T> slot, std::type_identity_t<T>* value)
    {
        BindSlot(slot.id, value);
    }
    /// What the slot points to; null when it is unbound.
    template <class T>
    [[nodiscard]] T* Get(EffectSlot<T> slot) const
    {
        return static_cast<T*>(FindSlot(slot.id));
    }
    template <class T>
    void Unbind(EffectSlot<T> slot)
    {
        UnbindSlot(slot.id);
    }
    [[nodiscard]] bool HasMessage(const char* name) const;
    void SetMessageEnabled(const char* name, bool enabled);
    [[nodiscard]] bool IsMessageEnabled(const char* name) const;

    /// Reads one "effect" element of the library: its timers (ids 0, 1, 2 ... in order) and its messages.
    void Load(pugi::xml_node effect);
    /// Files a command under the message name, after those already there.
    void AddMessage(const std::string& name, const MessageCommand& command);

    [[nodiscard]] TMIEffect* GetTarget() const { return mTarget; }
    void SetTarget(TMIEffect* target) { mTarget = target; }
    [[nodiscard]] bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled);
    /// Kept by the effect's timers: how many of them run and have not finished, the ones Update steps.
    void CountSteppingTimer(int change);
    /// Whether Update moves any timer: an effect with none stands still, however many updates pass.
    [[nodiscard]] bool IsStepping() const { return mEnabled && mSteppingTimers != 0; }
    /// Keeps *flag equal to IsStepping() from now on (null: no longer): the host passes a still effect by on its
    /// own flag, without reaching into the effect's memory each frame. The flag must outlive the effect.
    void MirrorStepping(bool* flag);
    /// How many coming Update calls of dt would only move its timers' clocks, at most `limit`.
    [[nodiscard]] uint32_t QuietUpdates(float dt, uint32_t limit) const;
    /// Leaves the effect where `count` quiet Update calls of dt would have left it.
    void SkipUpdates(uint32_t count, float dt);
    /// Whether every timer that Update steps repeats for ever and calls only ranges (an animation that loops).
    [[nodiscard]] bool OnlyRepeats() const;

private:
    /// A slot and what it points to (borrowed, set by the host).
    struct BoundSlot {
        int32_t id = 0;
        void* value = nullptr;
    };

    void BindSlot(int32_t id, void* value);
    [[nodiscard]] void* FindSlot(int32_t id) const
    {
        for (const BoundSlot& slot : mParams) {
            if (slot.id == id)
                return slot.value;
        }
        return nullptr;
    }
    void UnbindSlot(int32_t id);
    void ReflectStepping() const
    {
        if (mSteppingMirror)
            *mSteppingMirror = IsStepping();
    }

    bool* mSteppingMirror = nullptr; // borrowed from the host
    bool mHasRenderMessage = false;  // mMessages holds a command for kEffectRenderMessage

    // A handful of slots per effect, read by the timer functions on every step: kept in one block.
    std::vector<BoundSlot> mParams;

protected:
    /// What the effect is about to do may change its host widget or the widgets below it: a parked subtree
    /// holding them is woken.
    void WakeHost() const;

    // Update reads the first two on every frame: side by side, one cache line holds both.
    bool mEnabled = true;
    int mSteppingTimers = 0; // timers running and not finished
    std::map<int32_t, std::unique_ptr<TMTimer>> mTimers;
    TMIEffect* mTarget = nullptr; // borrowed: the host

private:
    // Filed only through AddMessage, which keeps mHasRenderMessage.
    std::multimap<std::string, MessageCommand, std::less<>> mMessages; // in library order per name
};

/// Wakes a parked subtree that holds the host widget or widgets below it. Defined with the widget, so that an effect
/// reaches its host's tree through this alone.
void WakeEffectHostWidget(TMCandyWidget* host);
