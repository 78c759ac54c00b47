#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win/WinTypes.h"

// Thread timers and the message loop that runs them.
//
// A timer belongs to the thread that started it and fires only while that
// thread pumps its loop (pumpMessages). Starting and killing timers is safe
// from any thread; a timer killed from another thread never fires again.
// Time is GetTickCount64, so tests drive timers with a replaced tick source
// and pump by hand.
namespace win {

constexpr UINT WM_TIMER = 0x0113;
// Periods below this are raised to it.
constexpr UINT USER_TIMER_MINIMUM = 10;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// Called as proc(nullptr, WM_TIMER, timer id, GetTickCount()).
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

// Only thread timers exist: window must be null. When id names a timer of the
// calling thread, that timer is restarted with the new period and callback and
// keeps its id; otherwise a new timer with a new id is made. Answers the
// timer's id (never 0), or 0 on failure (a window, no callback). The first
// tick is due one period after this call.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC proc);

// Stops the timer of that id, whichever thread started it. False when no such
// timer runs (or window is not null).
bool KillTimer(HWND window, UINT_PTR id);

// Runs every timer of the calling thread that is due, earliest due first (ties
// in order of starting), each at most once per call; a timer that was due for
// several periods ticks once and is next due one period from now. Callbacks
// run without any lock held and may start and kill timers. Answers the number
// of ticks delivered.
int pumpMessages();

// A source of events besides the timers, such as a window system's connection: it belongs to
// the thread that added it, and pumpMessages on that thread calls drain(context) after the due
// timers; drain answers the number of events it handled (counted with the ticks). Answers the
// source's id (never 0); 0 without a drain procedure.
using EVENTSOURCEPROC = int (*)(void* context);
int addEventSource(int descriptor, EVENTSOURCEPROC drain, void* context);
// Removes a source, whichever thread added it; false when no such source exists.
bool removeEventSource(int id);
// The file descriptors of the calling thread's sources, which a host polls for input before
// pumping: at most capacity of them are written; answers how many there are.
int eventDescriptors(int* descriptors, int capacity);

// Milliseconds until the calling thread's next timer is due (0 when one is due
// now), or -1 when the thread has no timer. A loop may sleep this long.
std::int64_t millisecondsUntilNextTimer();

// A quit the host asks for while a modal loop may run (a signal asked the process to end): the
// host hands over a flag of its own that its signal handler raises (a lock-free atomic, so the
// handler stays async-signal-safe). Every modal loop (a pop-up menu, a typing field, a file
// dialog) reads it at each turn and, once it is raised, ends as its cancel does, so that the
// host's own loop sees the request next. Null withdraws the flag; it must outlive its use.
void setQuitRequest(const std::atomic<int>* request);
// [any-thread] True while the flag handed over is raised.
bool quitRequested();

}  // namespace win
