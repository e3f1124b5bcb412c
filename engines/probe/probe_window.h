// The little the probe needs from the window system: a child window in the
// host's window, its size and end, the main loop, and closing the main
// window as a user would. One implementation file per system.
#pragma once

#include <functional>
#include <string>

namespace probe {

struct ChildWindowEvents {
  std::function<void(int width, int height)> resized;  // each new allocation
  std::function<void()> destroyed;                     // once, however it ends
};

// A shown child window in `parent` (the host's window handle), or null when
// the parent cannot hold one (`error` says why). The events stay connected
// until the child is destroyed.
void* CreateChildWindow(void* parent, int x, int y, int width, int height, ChildWindowEvents events,
                        std::string& error);

void ShowChildWindow(void* child, bool show);

// Destroys the child; its destroyed event follows before this returns.
void DestroyChildWindow(void* child);

// Asks the top-level window that holds the child to close, as the user's
// close button does.
void CloseMainWindow(void* child);

// Runs `task` once from the main loop, on a later iteration, after pending
// window events.
void PostTask(std::function<void()> task);

}  // namespace probe
