/*
 * Keeps each thing's present look with the time it first showed, plus the last click time, and
 * from these decides whether a thing has settled and how long a click must wait.
 */
#include "tests/e2e/PlayerPace.h"

void PlayerPace::See(const std::string& thing, const std::string& look, uint32_t now)
{
    // try_emplace adds only unseen things; a known thing gets a new time only when its look
    // changes.
    auto [at, added] = mSeen.try_emplace(thing, Seen{look, now});
    if (!added && at->second.look != look)
        at->second = {look, now};
}

bool PlayerPace::Settled(const std::string& thing, uint32_t now) const
{
    const auto at = mSeen.find(thing);
    return at != mSeen.end() && now - at->second.since >= mReactionMs;
}

uint32_t PlayerPace::WaitBeforeClick(uint32_t now) const
{
    if (!mClicked)
        return 0;
    const uint32_t since = now - mLastClick;
    return since >= mGapMs ? 0 : mGapMs - since;
}

void PlayerPace::Clicked(uint32_t now)
{
    mClicked = true;
    mLastClick = now;
}
