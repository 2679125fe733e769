#include "platform/directx/ComRef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

using Platform::ComRef;

// A counted object that records when its last reference goes.
struct Counted {
    // Starts at one for the creator's reference, which Adopt takes over without calling AddRef.
    int references = 1; // the creator's
    // Release writes through this pointer when the count reaches zero, so each test points it at a
    // local flag.
    bool* freed = nullptr;
    uint32_t AddRef() { return uint32_t(++references); }
    uint32_t Release()
    {
        const int left = --references;
        if (left == 0)
            *freed = true;
        return uint32_t(left);
    }
};

TEST(ComRef, EachHandleHoldsOneReferenceAndTheLastOneFrees)
{
    bool freed = false;
    Counted object{1, &freed};
    {
        ComRef<Counted> adopted = ComRef<Counted>::Adopt(&object);
        EXPECT_EQ(object.references, 1) << "adopting takes the creator's reference over";
        ComRef<Counted> shared = ComRef<Counted>::Share(&object);
        ComRef<Counted> copy(shared);
        ComRef<Counted> assigned;
        assigned = copy;
        ComRef<Counted>& same = assigned;
        assigned = same; // keeps its reference
        // Adopted, shared, copy and assigned hold one reference each: Share and the two copies
        // added one apiece, and the self-assignment added none.
        EXPECT_EQ(object.references, 4);
        ComRef<Counted> moved(std::move(copy));
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(object.references, 4) << "a move takes no reference";
        shared.Reset();
        moved = nullptr;
        // Only adopted and assigned still hold a reference, so leaving the scope releases both and
        // takes the count from two to zero.
        EXPECT_EQ(object.references, 2);
        EXPECT_EQ(assigned.Get(), &object);
    }
    EXPECT_TRUE(freed);
}

TEST(ComRef, PutReleasesWhatWasHeldAndDetachHandsTheReferenceOn)
{
    bool firstFreed = false;
    bool secondFreed = false;
    Counted first{1, &firstFreed};
    Counted second{1, &secondFreed};
    ComRef<Counted> ref = ComRef<Counted>::Adopt(&first);
    // Put first releases the reference it held, taking first from one to zero, and then hands out
    // its slot for an out-parameter to fill.
    Counted** slot = ref.Put();
    EXPECT_TRUE(firstFreed);
    *slot = &second; // as a Create call fills its out-value
    EXPECT_EQ(ref.Get(), &second);
    Counted* handed = ref.Detach();
    EXPECT_EQ(ref, nullptr);
    EXPECT_FALSE(secondFreed);
    handed->Release();
    EXPECT_TRUE(secondFreed);
}

} // namespace
