/*
 * Passes selected window events of a thread to registered callbacks. AddHookKinds installs a
 * Windows hook for the calling thread; its filter picks out the messages of interest, hands them
 * to Notify, which calls the clients that asked for that code, and then continues the hook chain.
 * Clients holds the callbacks and Kinds the installed hooks, each with its own counts.
 * ShutdownHookClients has to run at program end, since no destructor removes the hooks.
 */
#include "ui/uihooks.h"

#include <memory>
#include <vector>

namespace {

struct THookClient {
  THookClientProc Callback;
  Cardinal RefCount;
  THookCodes Codes;
};

// Count is the number of requests, Handle the hook itself. If installing fails, Handle stays null
// at a positive count, and the next request tries again.
struct THookState {
  HHOOK Handle = nullptr;
  Cardinal Count = 0;
};

// Plain statics without destructors that touch the platform: the hooks are
// removed by ShutdownHookClients, not by static destruction order.
THookState Kinds[3];
// Null while nobody is registered, which the filters test before they look at a message.
std::unique_ptr<std::vector<THookClient>> Clients;

// KindIds, Filters and Kinds are all indexed by THookKind, so their order must match the enum.
constexpr Integer KindIds[3] = {WH_CALLWNDPROC, WH_CBT, WH_GETMESSAGE};

void Notify(THookCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam) {
  if (!Clients) return;
  // A client may register or unregister while it is called: walk a copy.
  const std::vector<THookClient> Snapshot = *Clients;
  for (const THookClient& C : Snapshot) {
    if (!C.Codes.Contains(Code)) continue;
    try {
      C.Callback(Code, Wnd, WParam, LParam);
    } catch (...) {
      // One client's failure must not keep the others or the hook chain from
      // running: the notification is advisory.
    }
  }
}

LRESULT CallWndProcFilter(Integer Code, WPARAM WParam, LPARAM LParam) {
  if (Clients && Code == HC_ACTION && LParam) {
    const auto* Cwp = reinterpret_cast<const CWPSTRUCT*>(LParam);
    if (Cwp->message == WM_ACTIVATEAPP)
      Notify(hcActivateApp, Cwp->hwnd, Cwp->wParam, Cwp->lParam);
    else if (Cwp->message == WM_WINDOWPOSCHANGED)
      Notify(hcWindowPosChanged, Cwp->hwnd, Cwp->wParam, Cwp->lParam);
  }
  return CallNextHookEx(Kinds[hkCallWndProc].Handle, Code, WParam, LParam);
}

LRESULT CbtFilter(Integer Code, WPARAM WParam, LPARAM LParam) {
  if (Clients && Code == HCBT_DESTROYWND)
    Notify(hcDestroyWindow, reinterpret_cast<HWND>(WParam), 0, 0);
  // A non-zero result would stop the window from being destroyed, so the answer is left to the
  // next hook.
  return CallNextHookEx(Kinds[hkCbt].Handle, Code, WParam, LParam);
}

LRESULT GetMessageFilter(Integer Code, WPARAM WParam, LPARAM LParam) {
  // Peeked messages count as well: the filter does not look at removal.
  if (Clients && Code == HC_ACTION && LParam) {
    const auto* M = reinterpret_cast<const MSG*>(LParam);
    if (M->message == WM_MOUSEMOVE) Notify(hcMouseMove, M->hwnd, M->wParam, M->lParam);
  }
  return CallNextHookEx(Kinds[hkGetMessage].Handle, Code, WParam, LParam);
}

constexpr HOOKPROC Filters[3] = {CallWndProcFilter, CbtFilter, GetMessageFilter};

}  // namespace

THookKinds KindsOfHookCodes(THookCodes Codes) {
  THookKinds Result;
  // Both codes arrive through the same hook, so asking for the two together counts as one request.
  if (Codes.Contains(hcActivateApp) || Codes.Contains(hcWindowPosChanged)) Result.Include(hkCallWndProc);
  if (Codes.Contains(hcDestroyWindow)) Result.Include(hkCbt);
  if (Codes.Contains(hcMouseMove)) Result.Include(hkGetMessage);
  return Result;
}

void RegisterHookClient(THookClientProc Callback, THookCodes Codes, bool CountOnly) {
  if (!Callback) return;
  if (!Clients) Clients = std::make_unique<std::vector<THookClient>>();
  bool Found = false;
  for (THookClient& C : *Clients)
    if (C.Callback == Callback) {
      ++C.RefCount;
      Found = true;
      break;
    }
  if (!Found) Clients->push_back({Callback, 1, Codes});
  if (!CountOnly) AddHookKinds(KindsOfHookCodes(Codes));
}

void UnregisterHookClient(THookClientProc Callback) {
  if (!Clients) return;
  for (auto It = Clients->begin(); It != Clients->end(); ++It) {
    if (It->Callback != Callback) continue;
    // Read before the erase, which invalidates It; for the same reason the loop must break
    // afterwards.
    const THookKinds K = KindsOfHookCodes(It->Codes);
    if (--It->RefCount == 0) Clients->erase(It);
    ReleaseHookKinds(K, false);
    break;
  }
  if (Clients->empty()) Clients.reset();
}

void AddHookKinds(THookKinds Add) {
  for (Integer I = 0; I < 3; ++I) {
    if (!Add.Contains(static_cast<THookKind>(I))) continue;
    ++Kinds[I].Count;
    if (!Kinds[I].Handle) Kinds[I].Handle = SetWindowsHookEx(KindIds[I], Filters[I], 0, GetCurrentThreadId());
  }
}

void ReleaseHookKinds(THookKinds Release, bool Force) {
  for (Integer I = 0; I < 3; ++I) {
    if (!Release.Contains(static_cast<THookKind>(I))) continue;
    // The count is unsigned, so lowering it at 0 would wrap round to a huge value and keep the
    // hook installed.
    if (Kinds[I].Count >= 1) --Kinds[I].Count;
    // Force removes the hook whatever count remains: from 3 the count drops to 2 and the hook is
    // gone.
    if ((Force || Kinds[I].Count == 0) && Kinds[I].Handle) {
      UnhookWindowsHookEx(Kinds[I].Handle);
      Kinds[I].Handle = nullptr;
    }
  }
}

// Looks at the calling thread's windows only: null when the active window belongs to another
// program.
bool ThreadHasActiveWindow() { return GetActiveWindow() != nullptr; }

void ShutdownHookClients() {
  ReleaseHookKinds({hkCallWndProc, hkCbt, hkGetMessage}, true);
  Clients.reset();
}

bool HookKindInstalled(THookKind Kind) { return Kinds[Kind].Handle != nullptr; }
Cardinal HookKindCount(THookKind Kind) { return Kinds[Kind].Count; }
Integer HookClientCount() { return Clients ? static_cast<Integer>(Clients->size()) : -1; }
