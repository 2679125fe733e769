#pragma once

#include <string>

class TMItemPart;

/// Told when a running sequence of a part's animation player ends or is stopped: the scene item that owns the
/// part listens, to arm the hold of that animation. Main thread.
class AnimEndListener {
public:
    virtual void OnAnimationEnd(TMItemPart* part, const std::string& animation) = 0;

protected:
    AnimEndListener() = default;
    ~AnimEndListener() = default;
    AnimEndListener(const AnimEndListener&) = default;
    AnimEndListener& operator=(const AnimEndListener&) = default;
};
