#pragma once

/// What the actors and the rules say to the tutorial, without its script: the events a step waits for and the
/// rules a step can lock. The scripts' tables name them by these numbers.
namespace TutorialIds {

/// The game events a step waits for.
enum Event : int {
    kEventDelay = 0,
    kEventClientSeated = 1,
    kEventAllowedClick = 2,
    kEventClientPaid = 3,
    kEventClientReady = 4,
    kEventTrayUsed = 5,
    kEventMiniGameReward = 6,
    kEventWorkerStarted = 7,
    kEventWorkerFinished = 8,
};

/// The rules a step can lock.
enum LockId : int {
    kIdPatience = 1,     // patience drops
    kIdIdleTidiness = 2, // idle tidiness drops
    kIdWorkWear = 3,     // work wear
    kIdWorkTimer = 4,    // work timer
    kIdClientEvents = 5, // client events
    kIdChainParts = 6,   // chain parts
};

} // namespace TutorialIds
