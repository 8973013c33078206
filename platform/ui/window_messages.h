#pragma once
// Messages between our own windows.  A window that takes messages gets a
// handle; others send (the handler runs at once and its answer is returned)
// or post (the message is queued and handled by the message loop) integer
// messages with two integer parameters to that handle.  A handle dies with
// its window: sending to it answers 0, posting to it is refused, and a
// message already queued for it is dropped.

#include <QObject>
#include <cstdint>
#include <functional>

namespace qx {

using THandle = std::uintptr_t;  // 0: no window
using TMessageHandler = std::function<std::intptr_t(unsigned msg, std::intptr_t wParam, std::intptr_t lParam)>;

// First message number free for the program's own messages.
constexpr unsigned WM_USER = 0x0400;

// A new handle whose messages go to `handler`; it is released when `owner`
// is destroyed (or by ReleaseHandle).
THandle AllocateHandle(QObject* owner, TMessageHandler handler);
void ReleaseHandle(THandle h);
bool IsHandle(THandle h);

// Runs the handler at once; 0 when the handle is dead.  An exception in the
// handler is reported and answers 0.
std::intptr_t SendMessage(THandle h, unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
// Queues the message; false when the handle is dead.
bool PostMessage(THandle h, unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

}  // namespace qx
