// The session bus, asked with a bound before the window system's code may wait on it without one.
#pragma once

// Whether the session bus (DBUS_SESSION_BUS_ADDRESS, else the runtime folder's bus) answers its
// handshake and first call within half a second. True also when there is no bus to ask, or one of a
// transport this does not judge.
bool SessionBusAnswers();
// A bus that does not answer is left alone for this run: the address becomes "disabled:", so nothing
// connects to it and waits. Called before the platform starts; says so on standard error.
void IgnoreSilentSessionBus();
