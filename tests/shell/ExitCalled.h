#pragma once

// The program's exit, caught in a test: an exit handler that throws, so that a test sees the code the code under
// test asked to end with, and goes on (shell/ProcessExit.h).

struct ExitCalled {
    int code;
};

/// An exit handler for Pyxo::SetExitHandler.
[[noreturn]] inline void ThrowExitCalled(int code)
{
    throw ExitCalled{code};
}
