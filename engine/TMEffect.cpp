/*
 * Builds effect instances from a library "effect" element and runs them. Load turns timer elements
 * into TMTimer objects keyed by consecutive ids, and files each message's commands under the
 * message name, resolving timer names through a map built in the same pass. SendMessage runs a
 * message's commands against those timers or registered functions, then steps the effect once at
 * dt 0. Update, QuietUpdates and SkipUpdates each visit only running, unfinished timers, and do
 * nothing while the effect is disabled or has no stepping timers. The timers adjust that count
 * through CountSteppingTimer, which, with SetEnabled, keeps the host's mirrored stepping flag
 * current and wakes the host widget.
 */
#include "engine/TMEffect.h"

#include "engine/EngineLog.h"
#include "engine/EngineServices.h"
#include "engine/ParticleSystemTable.h"
#include "engine/TMTimer.h"
#include "engine/XmlConfig.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// Maps a command attribute to a Command value; any other text gives 0, which Load treats as a
// reason to drop the message.
uint32_t CommandOf(const std::string& text)
{
    if (text == "stop")
        return TMEffect::Stop;
    if (text == "start")
        return TMEffect::Start;
    if (text == "resume")
        return TMEffect::Resume;
    if (text == "pause")
        return TMEffect::Pause;
    if (text == "call")
        return TMEffect::Call;
    return 0;
}

/// The "call" function of that name; an unknown name, or one registered only for timer controls, is logged and
/// gives none.
EffectMessageFunction MessageFunction(const std::string& name)
{
    // Message functions are looked up first; the control-function lookup only chooses which
    // warning is logged.
    if (EffectMessageFunction function = FindEffectMessageFunction(name))
        return function;
    if (FindEffectFunction(name))
        EngineContentWarning("effect: \"%s\" is a control function, not a message function; the call does nothing",
                             name.c_str());
    else
        EngineContentWarning("effect: unknown function \"%s\"; the call does nothing", name.c_str());
    return nullptr;
}

} // namespace

TMEffect::TMEffect() = default;

TMEffect::~TMEffect()
{
    // The particle systems made for this effect go with it, so that a new effect at this address does not
    // inherit them.
    EngineServices* engine = EngineServices::Get();
    if (engine && engine->GetParticleSystems())
        engine->GetParticleSystems()->RemoveOwner(this);
}

void TMEffect::Load(pugi::xml_node effect)
{
    // Timer names to timers, for this load only; a repeated name keeps the first timer, since
    // emplace does not overwrite.
    std::map<std::string, TMTimer*, std::less<>> byName;
    int32_t id = 0;
    for (pugi::xml_node node : effect.child("timers").children("timer")) {
        auto timer = std::make_unique<TMTimer>(this);
        timer->Load(node);
        byName.emplace(timer->GetName(), timer.get());
        // Ids follow document order: the third timer element gets id 2.
        mTimers[id++] = std::move(timer);
    }
    for (pugi::xml_node node : effect.child("messages").children("message")) {
        std::string name;
        std::string target;
        std::string commandText;
        XmlGetAttrString(node, "name", name);
        XmlGetAttrString(node, "timer_id", target);
        XmlGetAttrString(node, "command", commandText);
        MessageCommand command;
        command.command = CommandOf(commandText);
        if (command.command == 0) {
            EngineContentWarning("effect: message \"%s\" has an unknown command \"%s\"; dropped", name.c_str(),
                                 commandText.c_str());
            continue;
        }
        if (command.command == Call) {
            // A name that does not resolve still files the command, with a null function that
            // SendMessage skips.
            command.function = MessageFunction(target);
        } else {
            const auto found = byName.find(target);
            if (found == byName.end()) {
                EngineContentWarning("effect: message \"%s\" names no timer \"%s\"; dropped", name.c_str(),
                                     target.c_str());
                continue;
            }
            // Borrowed from mTimers, which owns the timer.
            command.timer = found->second;
        }
        AddMessage(name, command);
    }
}

void TMEffect::AddMessage(const std::string& name, const MessageCommand& command)
{
    mMessages.emplace(name, command);
    // Once set, the flag stays set; nothing here clears it.
    mHasRenderMessage = mHasRenderMessage || name == kEffectRenderMessage;
}

void TMEffect::WakeHost() const
{
    if (TMCandyWidget* host = Get(kEffectParamWidget))
        WakeEffectHostWidget(host);
}

void TMEffect::SetEnabled(bool enabled)
{
    // The host is woken only on a real change, before the flag flips.
    if (enabled != mEnabled)
        WakeHost();
    mEnabled = enabled;
    ReflectStepping();
}

void TMEffect::MirrorStepping(bool* flag)
{
    mSteppingMirror = flag;
    ReflectStepping();
}

void TMEffect::CountSteppingTimer(int change)
{
    // Only a timer starting to step wakes the host; one leaving the count does not.
    if (change > 0)
        WakeHost();
    mSteppingTimers += change;
    ReflectStepping();
}

bool TMEffect::SendMessage(const char* name)
{
    // A null name is looked up as the empty name.
    const auto [first, last] = mMessages.equal_range(std::string_view(name ? name : ""));
    if (first == last)
        return false;
    WakeHost();
    // A called function may file or drop commands of this effect: run from a copy.
    std::vector<MessageCommand> commands;
    for (auto it = first; it != last; ++it)
        commands.push_back(it->second);
    for (const MessageCommand& command : commands) {
        if (!command.enabled)
            continue;
        switch (command.command) {
        case Stop:
            // Stop halts the timer and then restarts it; Start restarts it and then sets it
            // running.
            command.timer->SetRunning(false);
            command.timer->Restart();
            break;
        case Start:
            command.timer->Restart();
            command.timer->SetRunning(true);
            break;
        case Resume:
            command.timer->SetRunning(true);
            break;
        case Pause:
            command.timer->SetRunning(false);
            break;
        case Call:
            if (command.function)
                command.function(this);
            break;
        default:
            break;
        }
    }
    // Controls at time 0 of a timer just started act in the same frame as the message.
    if (mEnabled)
        Update(0.0f);
    return true;
}

void TMEffect::Update(float dt)
{
    // Most widgets' effects stand still: their timers are not walked then.
    if (!mEnabled || mSteppingTimers == 0)
        return;
    // Timers are visited in ascending id order, the map's order.
    for (auto& [id, timer] : mTimers) {
        if (!timer->IsFinished() && timer->IsRunning())
            timer->Update(dt);
    }
}

uint32_t TMEffect::QuietUpdates(float dt, uint32_t limit) const
{
    // A still effect changes nothing however many updates pass, so the whole limit counts as
    // quiet.
    if (!IsStepping())
        return limit;
    uint32_t quiet = limit;
    for (const auto& [id, timer] : mTimers) {
        // Each timer is asked with the running minimum as its limit: with limit 10, a first timer
        // answering 4 caps the next at 4, and the result is the smallest answer.
        if (!timer->IsFinished() && timer->IsRunning())
            quiet = std::min(quiet, timer->QuietUpdates(dt, quiet));
    }
    return quiet;
}

void TMEffect::SkipUpdates(uint32_t count, float dt)
{
    // Uses the same timer filter as Update, so exactly the timers Update would step are skipped
    // forward.
    if (!IsStepping())
        return;
    for (auto& [id, timer] : mTimers) {
        if (!timer->IsFinished() && timer->IsRunning())
            timer->SkipUpdates(count, dt);
    }
}

bool TMEffect::OnlyRepeats() const
{
    if (!IsStepping())
        return true;
    // An empty map, or one whose timers are all finished or stopped, counts as only repeating.
    return std::all_of(mTimers.begin(), mTimers.end(), [](const auto& entry) {
        const TMTimer& timer = *entry.second;
        return timer.IsFinished() || !timer.IsRunning() || timer.OnlyRepeats();
    });
}

void TMEffect::BindSlot(int32_t id, void* value)
{
    // Linear scan: an existing id is repointed, otherwise a new entry is appended; binding null
    // keeps the entry, and Get reads null from it.
    for (BoundSlot& slot : mParams) {
        if (slot.id == id) {
            slot.value = value;
            return;
        }
    }
    mParams.push_back({id, value});
}

void TMEffect::UnbindSlot(int32_t id)
{
    // Removes every entry with the id; unbinding an id never bound does nothing.
    std::erase_if(mParams, [id](const BoundSlot& slot) { return slot.id == id; });
}

TMTimer* TMEffect::GetTimer(int32_t id) const
{
    const auto found = mTimers.find(id);
    return found != mTimers.end() ? found->second.get() : nullptr;
}

bool TMEffect::AddTimer(int32_t id)
{
    // An existing timer is never replaced, so message commands that borrow it keep a live pointer.
    if (mTimers.count(id))
        return false;
    mTimers[id] = std::make_unique<TMTimer>(this);
    return true;
}

bool TMEffect::HasMessage(const char* name) const
{
    return mMessages.count(std::string_view(name ? name : "")) > 0;
}

void TMEffect::SetMessageEnabled(const char* name, bool enabled)
{
    const auto [first, last] = mMessages.equal_range(std::string_view(name ? name : ""));
    // Applies to every command filed under the name; an unknown name changes nothing.
    for (auto it = first; it != last; ++it)
        it->second.enabled = enabled;
}

bool TMEffect::IsMessageEnabled(const char* name) const
{
    const auto [first, last] = mMessages.equal_range(std::string_view(name ? name : ""));
    // A name with no commands reads as disabled; otherwise every one of its commands must be
    // enabled.
    if (first == last)
        return false;
    for (auto it = first; it != last; ++it) {
        if (!it->second.enabled)
            return false;
    }
    return true;
}
