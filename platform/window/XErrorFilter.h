#pragma once

namespace Platform {

/// SDL wakes its own event wait by sending a message to one of the program's windows over a second connection to
/// the X server. When the main connection destroys that window (a change of screen mode makes a new one) while the
/// message is still on its way, the server answers the message with a "bad window" error, and Xlib's default
/// answer to any error ends the program. The filter passes over exactly that error, a message sent to a window that
/// is gone; every other error, and a lost connection (the server ended, or the window killed by the desktop), ends
/// the program with status 1 and a log line that names it.
///
/// It ends at once, on whichever thread met the error first, without the thread stoppers or static destructors:
/// that thread is inside Xlib, and may hold what the others wait for. Xlib's own end, exit(), ran the static
/// destructors under the live threads and hung. Nothing is written then: every user file is replaced whole at each
/// change, and the locks beside them go with the process. A thread that meets an error after the first waits for
/// that end.
///
/// Installed once SDL video runs on X (SDL sets its own handler as it starts); a no-op on any other driver.
void InstallXErrorFilter();

} // namespace Platform
