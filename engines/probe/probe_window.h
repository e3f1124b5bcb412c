// The little the probe needs from the system: a child window in the host's
// window, its size, keystrokes and end, the main loop, closing the main
// window as a user would, and the environment and current directory as
// UTF-8. One implementation file per system.
#pragma once

#include <functional>
#include <string>

namespace probe {

struct ChildWindowEvents {
  std::function<void(int width, int height)> resized;  // each new allocation
  std::function<void(unsigned code)> typed;            // each character that reaches it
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

// The variable's value as UTF-8; empty when unset.
std::string EnvironmentVariable(const char* name);

// The current directory as UTF-8 with forward slashes ("/tmp/x", "C:/dir").
std::string CurrentDirectory();

// Hands the heap's free pages back to the system, so the resident size is
// what the process holds now rather than the most it ever held.
void ReleaseFreedMemory();

}  // namespace probe
