#pragma once

/// Publishes an object through a global that names "the current one" (the engine, the board, the sound device)
/// and takes it back. Withdraw clears the global only while it still names what this holder published, so an
/// older object going away never clears a newer one's claim. A holder withdraws when it is destroyed; an owner
/// whose teardown order matters withdraws by hand at the point it always did. Main thread.
template <typename T>
class CurrentInstance {
public:
    explicit CurrentInstance(T*& global) : mGlobal(global) {}
    ~CurrentInstance() { Withdraw(); }
    CurrentInstance(const CurrentInstance&) = delete;
    CurrentInstance& operator=(const CurrentInstance&) = delete;

    /// The global names the instance from now on; null publishes nothing.
    void Publish(T* instance)
    {
        mInstance = instance;
        if (instance)
            mGlobal = instance;
    }

    /// Clears the global if it still names the published instance; the holder then holds nothing.
    void Withdraw()
    {
        if (mInstance && mGlobal == mInstance)
            mGlobal = nullptr;
        mInstance = nullptr;
    }

private:
    T*& mGlobal;            // borrowed: the global this holder publishes through
    T* mInstance = nullptr; // borrowed: what it published
};
