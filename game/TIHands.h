#pragma once

#include "engine/TMItem.h"

#include <string>

/// What the objects the player's character reaches read and change of its two hands: a product each (a mask,
/// "super" or "wash"; empty = free). The boss implements it; the clients, workers and period items it serves
/// see only this, as the status indicators see the actors only through TIStatSrc. Main thread.
class TIHands {
public:
    virtual ~TIHands() = default;

    [[nodiscard]] virtual const std::string& GetFirstHand() const = 0;
    [[nodiscard]] virtual const std::string& GetSecondHand() const = 0;
    virtual void SetFirstHand(const std::string& product) = 0;
    virtual void SetSecondHand(const std::string& product) = 0;

protected:
    TIHands() = default;
    TIHands(const TIHands&) = default;
    TIHands& operator=(const TIHands&) = default;
};

/// The hands of the object that visits, or null when it has none (anything but the player's character).
[[nodiscard]] inline TIHands* HandsOf(TMItem* visitor)
{
    return dynamic_cast<TIHands*>(visitor);
}
