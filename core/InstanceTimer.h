#pragma once
// The process-wide list of live effects and the one 10 ms timer that ticks them all.
//
// Every effect joins the list as the last step of its construction and leaves it as the first
// step of its destruction. Each join and each removal stops the timer and, while effects remain,
// starts it again on the calling thread: the timer belongs to the thread that created or
// destroyed an effect last, and ticks only while that thread pumps its message loop
// (win::pumpMessages). A tick calls onTimer of every live effect in order of creation.
//
// Threads: effects may be created and destroyed on any thread while a tick runs on another. The
// list is guarded by a lock that a tick holds while it walks the list, so a removal on another
// thread waits until the running tick has finished with its effect. Never call these from the
// audio thread. onTimer runs with that lock held: it may create and destroy effects on its own
// thread (an effect it destroys is not ticked later in the same walk; one it creates is first
// ticked at the next tick), but it must not wait for another thread that creates or destroys one.

#include <vector>

#include "platform/win/WinTypes.h"

class PlugBase;

inline constexpr win::UINT kInstanceTimerPeriodMs = 10;

// Appends the effect to the list (an effect that is there already is not added twice) and
// restarts the timer on this thread.
void joinInstanceList(PlugBase* effect);

// Removes the effect from the list (an effect that is not there is ignored) and, while effects
// remain, restarts the timer on this thread; the timer stops when the list is empty.
void removeTimerInstance(PlugBase* effect);

// The timer callback: onTimer of every effect in the list, in list order. Its arguments are
// not used.
void instanceTimerProc(win::HWND window, win::UINT message, win::UINT_PTR id, win::DWORD time);

// The live effects in order of creation.
std::vector<PlugBase*> instanceList();

// The running timer's id; 0 while no timer runs.
win::UINT_PTR instanceTimerId();
