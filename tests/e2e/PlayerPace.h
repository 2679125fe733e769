#pragma once

// A person's pace at the mouse: a click comes no sooner than a gap after the one before, and never on something
// that has shown its present look for less than a reaction time (a new guest, a wish, a finished product, a
// button). Times are the game's milliseconds.

#include <cstdint>
#include <map>
#include <string>

class PlayerPace {
public:
    static constexpr uint32_t kDefaultGapMs = 400;
    static constexpr uint32_t kDefaultReactionMs = 300;

    explicit PlayerPace(uint32_t gapMs = kDefaultGapMs, uint32_t reactionMs = kDefaultReactionMs)
        : mGapMs(gapMs), mReactionMs(reactionMs)
    {
    }

    /// Notes what a thing shows now; a new look starts its age again.
    void See(const std::string& thing, const std::string& look, uint32_t now);
    /// The thing has shown its present look for the reaction time (false for a thing never seen).
    [[nodiscard]] bool Settled(const std::string& thing, uint32_t now) const;
    /// Milliseconds until the hand may click again (0: now).
    [[nodiscard]] uint32_t WaitBeforeClick(uint32_t now) const;
    [[nodiscard]] bool MayClick(uint32_t now) const { return WaitBeforeClick(now) == 0; }
    /// A click went out now.
    void Clicked(uint32_t now);
    /// Everything seen so far is forgotten (a new screen or level).
    void ForgetSeen() { mSeen.clear(); }

    [[nodiscard]] uint32_t GapMs() const { return mGapMs; }
    [[nodiscard]] uint32_t ReactionMs() const { return mReactionMs; }

private:
    struct Seen {
        std::string look;
        uint32_t since = 0;
    };

    uint32_t mGapMs;
    uint32_t mReactionMs;
    bool mClicked = false;
    uint32_t mLastClick = 0;
    std::map<std::string, Seen> mSeen;
};
