// Becoming the one running instance, or handing off to it: the name claimed before the main window
// exists, what the last exchange on the channel came to, and waits outside the message loop that still
// let the end signals end the program.
#pragma once
#include "platform/types.h"

// Of the starts that claim a name at the same time exactly one gets ClaimTaken and keeps it until
// ReleaseInstanceNames or its end, however it ends; the others get ClaimHeldElsewhere and are to hand
// off to it. ClaimUnavailable: there is no private folder to claim it in (the start runs on its own, as
// without the channel). A process that holds the name already gets ClaimTaken again.
enum InstanceClaim { ClaimTaken, ClaimHeldElsewhere, ClaimUnavailable };
InstanceClaim ClaimInstanceName(LPCWSTR className, LPCWSTR caption);
// Why the last claim was unavailable, in words for the person ("" after any other outcome).
const char* ClaimFailure();
void ReleaseInstanceNames();

// No wait of the channel's client lasts past a few seconds of silence (a peer at work on a request says
// so while it is), and end signals are delivered during it. What the last exchange came to: no instance
// listening, busy (it said so: its connections are full), silent (no answer in time, or no connection
// taken: stopped or hung), closed on us, or answered (this process's own window counts as answered).
enum ChannelState { ChannelAbsent, ChannelBusy, ChannelSilent, ChannelClosed, ChannelAnswered };
ChannelState RemoteChannelState();

// Waits ms milliseconds outside the message loop; the end signals that arrive meanwhile are delivered to
// their handlers at once.
void Sleep(DWORD ms);

// For the platform's own waits: the read end of the signal pipe (-1 before any handler is set), and the
// delivery of what it holds to the handlers.
int PlatformSignalFd();
void PlatformDeliverSignals();
