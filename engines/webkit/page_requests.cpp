// What a web view's page asks of the host: the bound functions and the
// requests, from the web processes over the channel and from the view's own
// navigations, and the view's end.
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <exception>
#include <string>

#include "engines/webkit/engine_state.h"
#include "engines/webkit/inspector.h"
#include "engines/webkit/package_scheme.h"
#include "engines/webkit/page_requests.h"
#include "engines/webkit/process_life.h"
#include "engines/webkit/script_values.h"
#include "engines/webkit/web_context.h"
#include "engines/webkit/wire.h"

namespace webkit_engine {

wkeWebViewObject* FindPage(std::uint64_t pageId) {
  for (const auto& known : State().handles.views()) {
    if (known->widget && webkit_web_view_get_page_id(known->widget) == pageId) return known.get();
  }
  return nullptr;
}

namespace {

// Asks the host about one request; true with `answer` when it answered.
bool Announce(wkeWebViewObject* view, const std::string& url, Answer& answer) {
  if (!view->urlBegin) return false;
  Engine& engine = State();
  wkeNetJobObject job;
  bool handled;
  {
    const auto serving = engine.handles.ServingJob(&job);
    ReleaseLent();
    const std::string lentUrl = url;
    handled = view->urlBegin(view, view->urlBeginParam, lentUrl.c_str(), &job);
  }
  ReleaseLent();
  if (!handled) return false;
  answer = Answer{job.mime, job.data, job.length};
  return true;
}

std::string PackageKey(const std::string& fileUrl) { return fileUrl.substr(std::strlen("file:")); }

// ---- questions from the web processes ----

std::string AnswerBindings(FrameReader& reader) {
  const wkeWebViewObject* view = FindPage(reader.U64());
  FrameWriter answer;
  if (!view || !reader.atEnd()) {
    answer.U32(0);
    return answer.bytes();
  }
  answer.U32(static_cast<std::uint32_t>(State().bindings.size()));
  for (const Binding& binding : State().bindings) answer.Text(binding.name).U32(binding.declared);
  return answer.bytes();
}

std::string AnswerRequest(FrameReader& reader) {
  wkeWebViewObject* view = FindPage(reader.U64());
  const std::string url = reader.Text();
  FrameWriter answer;
  Verdict verdict = Verdict::GoOn;
  if (view && reader.atEnd()) {
    if (!view->announced.empty() && url == view->announced) {
      view->announced.clear();
    } else {
      Answer answered;
      if (Announce(view, url, answered)) {
        if (StartsWith(url, "file:")) {
          State().answers[PackageKey(url)] = answered;
          verdict = Verdict::FromPackage;
        } else {
          verdict = Verdict::Blocked;
        }
      }
    }
  }
  answer.U8(static_cast<std::uint8_t>(verdict));
  return answer.bytes();
}

}  // namespace

std::string AnswerQuestion(const std::string& question) {
  try {
    FrameReader reader(question);
    switch (static_cast<MessageKind>(reader.U8())) {
      case MessageKind::Bindings:
        return AnswerBindings(reader);
      case MessageKind::Call:
        return AnswerCall(reader);
      case MessageKind::OversizedCall:
        return AnswerCall(reader, true);
      case MessageKind::Request:
        return AnswerRequest(reader);
      case MessageKind::Hello:
        break;
    }
  } catch (const std::exception& e) {
    Complain(std::string("answering the web process: ") + e.what());
  }
  return std::string(1, '\0');  // undefined, no bindings, go on: each question's empty answer
}

// ---- the web view's signals ----

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* view = static_cast<wkeWebViewObject*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  if (!view->ownLoad.empty() && url == view->ownLoad) {
    view->ownLoad.clear();
    return FALSE;
  }
  Answer answer;
  const bool answered = Announce(view, url, answer);
  view->announced = url;
  if (!answered) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (!StartsWith(url, "file:")) return TRUE;  // answered, but it has no address to be shown under
  // Shown under its own file:// address, so location.href and every relative
  // address stay what the page expects.
  view->ownLoad = url;
  ShowAnsweredDocument(view, url, answer);
  return TRUE;
}

namespace {

// A page's load leaves much of what the start and the load allocated free
// in the heap (1.7 of 6.7 MB after the first page): given back to the
// system once the load is over, from the main loop.
gboolean ReturnFreedMemory(gpointer) {
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

}  // namespace

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  if (event == WEBKIT_LOAD_FINISHED) g_idle_add(Shielded<ReturnFreedMemory>, nullptr);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  view->announced.clear();
  NoteCommitted(view);
}

void OnWidgetDestroyed(GtkWidget* widget, gpointer data) {
  auto* view = static_cast<wkeWebViewObject*>(data);
  g_signal_handlers_disconnect_by_data(widget, data);  // once only
  view->widget = nullptr;
  ForgetPageLife(view);
  ForgetDevtools(view);
  if (view->onDestroy) {
    ReleaseLent();
    view->onDestroy(view, view->onDestroyParam);
  }
}

}  // namespace webkit_engine
