// The handles an engine gives the host and checks when they come back: its
// web views, the job of the request being announced, the execution state of
// the running call, and the texts lent by the last call. A handle the host
// gets wrong is a line through the engine's own complaint, never a crash.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine_api/webview_api.h"
#include "engines/common/engine_call.h"
#include "engines/common/lent_texts.h"

namespace engine_common {

// What the host asks to hear of a view: its requests and its end. Each
// engine's view object is one.
struct ViewCallbacks {
  wkeLoadUrlBeginCallback urlBegin = nullptr;
  void* urlBeginParam = nullptr;
  wkeWindowDestroyCallback onDestroy = nullptr;
  void* onDestroyParam = nullptr;
};

// View, Job and CallState are the engine's objects behind wkeWebView,
// wkeNetJob and jsExecState; a View is ViewCallbacks, a CallState holds
// its call's arguments in `args`.
template <typename View, typename Job, typename CallState, void (*Complain)(const std::string&)>
class HandleRegistry {
 public:
  // Makes `current` the job or call being served until the scope ends, then
  // the outer one again: a host callback may start another.
  template <typename Object>
  class Scope {
   public:
    Scope(Object*& slot, Object* current) : slot_(slot), outer_(slot) { slot_ = current; }
    ~Scope() { slot_ = outer_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Object*& slot_;
    Object* outer_;
  };

  // Every entry point: lent texts end here, and nothing unwinds into the host.
  template <typename Body>
  auto Call(const char* name, Body&& body) noexcept -> decltype(body()) {
    return GuardedCall(
        name, [this] { lent_.Release(); }, Complain, std::forward<Body>(body));
  }

  LentTexts& lent() { return lent_; }

  // Kept to the end: the host may still hold a destroyed one.
  View* Keep(std::unique_ptr<View> view) {
    views_.push_back(std::move(view));
    return views_.back().get();
  }
  const std::vector<std::unique_ptr<View>>& views() const { return views_; }

  // Only child windows (WKE_WINDOW_TYPE_CONTROL) are made.
  bool RequireChildWindow(int type) const {
    if (type == WKE_WINDOW_TYPE_CONTROL) return true;
    Complain("wkeCreateWebWindow: only child windows (type 2) are made, not type " + std::to_string(type));
    return false;
  }

  View* FindView(const void* handle, const char* caller) const {
    for (const auto& known : views_) {
      if (known.get() == handle) return known.get();
    }
    Complain(std::string(caller) + ": not a view of this engine");
    return nullptr;
  }

  Scope<Job> ServingJob(Job* job) { return Scope<Job>(currentJob_, job); }
  Scope<CallState> ServingCall(CallState* call) { return Scope<CallState>(currentCall_, call); }
  CallState* currentCall() const { return currentCall_; }

  bool RequireCurrentJob(const Job* job, const char* caller) const {
    if (job && job == currentJob_) return true;
    Complain(std::string(caller) + ": not the job of the request being announced");
    return false;
  }

  bool RequireCurrentCall(const CallState* call, const char* caller) const {
    if (call && call == currentCall_) return true;
    Complain(std::string(caller) + ": not the execution state of the running call");
    return false;
  }

  // The running call's argument count; 0 for another execution state.
  int ArgCount(const CallState* call, const char* caller) const {
    if (!RequireCurrentCall(call, caller)) return 0;
    return static_cast<int>(call->args.size());
  }

  // The current job, and a body of `length` bytes at `buffer` for it.
  bool RequireJobBody(const Job* job, const void* buffer, int length, const char* caller) const {
    if (!RequireCurrentJob(job, caller)) return false;
    if (length >= 0 && (buffer || length == 0)) return true;
    Complain(std::string(caller) + ": no body of " + std::to_string(length) + " bytes at that address; ignored");
    return false;
  }

  void SetUrlBegin(const void* handle, wkeLoadUrlBeginCallback callback, void* param, const char* caller) const {
    if (View* known = FindView(handle, caller)) {
      known->urlBegin = callback;
      known->urlBeginParam = param;
    }
  }

  void SetOnDestroy(const void* handle, wkeWindowDestroyCallback callback, void* param, const char* caller) const {
    if (View* known = FindView(handle, caller)) {
      known->onDestroy = callback;
      known->onDestroyParam = param;
    }
  }

 private:
  std::vector<std::unique_ptr<View>> views_;
  Job* currentJob_ = nullptr;
  CallState* currentCall_ = nullptr;
  LentTexts lent_;
};

}  // namespace engine_common
