#pragma once

namespace Platform {

/// SDL wakes its own event wait by sending a message to one of the program's windows over a second connection to
/// the X server. When the main connection destroys that window (a change of screen mode makes a new one) while the
/// message is still on its way, the server answers the message with a "bad window" error, and Xlib's default
/// answer to any error ends the program. The filter passes over exactly that error, a message sent to a window that
/// is gone, and hands every other error to the handler that was there before it.
///
/// Installed once SDL video runs on X (SDL sets its own handler as it starts); a no-op on any other driver.
void InstallXErrorFilter();

} // namespace Platform
