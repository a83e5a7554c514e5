#pragma once
// Thread window hooks shared by several controls: one installed hook per
// kind for the whole process, and clients that each receive the few
// thread-wide notifications they asked for through one callback.
#include "platform/classes/Object.h"
#include "platform/controls/WinApi.h"

SURVEY_ENUM(THookCode, hcActivateApp, hcWindowPosChanged, hcDestroyWindow, hcMouseMove);
using THookCodes = TSet<THookCode>;

// Hook kinds in dispatcher order: call-window-procedure, CBT, get-message.
enum THookKind { hkCallWndProc, hkCbt, hkGetMessage };
using THookKinds = TSet<THookKind>;

// A client's callback: the code, the window it concerns, wParam and lParam
// (hcActivateApp: wParam non-zero when activated; hcDestroyWindow: the
// window being destroyed, 0, 0; hcMouseMove: the message's window and data).
using THookClientProc = void (*)(THookCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam);

// The hook kinds that deliver the codes.
THookKinds KindsOfHookCodes(THookCodes Codes);

// Registers Callback for Codes. A callback registered before only gains a
// count (its codes stay as first given). Unless CountOnly, the hook kinds of
// Codes gain a count and are installed when they had none.
void RegisterHookClient(THookClientProc Callback, THookCodes Codes, bool CountOnly = false);
// Drops one count of Callback (the entry goes at 0) and releases the hook
// kinds of its codes. Nothing happens for an unknown callback.
void UnregisterHookClient(THookClientProc Callback);
void AddHookKinds(THookKinds Kinds);
// Lowers the counts (never below 0) and removes a hook whose count reached 0,
// or every hook of Kinds when Force is set.
void ReleaseHookKinds(THookKinds Kinds, bool Force);
// True when the application is the active one (it has an active window).
bool ThreadHasActiveWindow();

// Program end: removes every hook and forgets the clients.
void ShutdownHookClients();

// For tests: whether a kind's hook is installed, its count, and the number
// of registered clients (-1 when there is no registration list).
bool HookKindInstalled(THookKind Kind);
Cardinal HookKindCount(THookKind Kind);
Integer HookClientCount();
