#pragma once

// Desktop notifications of the keys' saves, for a viewer started from the
// menu, whose standard error nobody reads: the freedesktop Notifications
// interface on the session bus, through GLib's GDBus.  Nothing here waits:
// the bus is reached and the call sent by GDBus's own worker, and the
// viewer's loop only looks for the connection between passes.  Without a
// session bus, or a build without GLib, nothing is sent.
#include <string>

namespace notifier {

// "Saved NAME", with the folder, for the file at path.
void Saved(const std::string& path);
// That a save failed, and why.
void Failed(const std::string& reason);
// Between passes: sends what waited for the bus once it is connected.
void Pump();
// Before the program ends: what was sent leaves the process, waiting at
// most a fraction of a second.
void Flush();

}  // namespace notifier
