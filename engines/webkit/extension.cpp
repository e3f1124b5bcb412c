// The web process side of the engine: defines the host's bound functions as
// global functions of every page and asks the UI process, synchronously over
// the socket it was given, to run them; announces every request to the UI
// process and sends answered ones to the package scheme.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engines/webkit/wire.h"
#include "platform/utf.h"

namespace webkit_engine {
namespace {

int channel = -1;  // to the UI process; -1 when it could not be reached
std::unique_ptr<FrameReceiver> answers;  // its frames

void Complain(const std::string& message) {
  std::fprintf(stderr, "webview extension: %s\n", message.c_str());
}

// One question, one answer; the web process's main thread waits for it.
bool Ask(const std::string& question, std::string& answer) {
  if (channel < 0) return false;
  if (SendFrame(channel, question)) {
    answers->ArrivesSoon(kAnswerSpinMicros);  // the answer is usually there by then
    if (answers->Receive(answer)) return true;
  }
  Complain("the UI process stopped answering");
  ::close(channel);
  channel = -1;
  return false;
}

int Connect(const std::string& address, const std::string& token) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  // An abstract address: a leading NUL, no file to clean up.
  if (address.size() + 1 > sizeof name.sun_path) {
    ::close(fd);
    return -1;
  }
  std::memcpy(name.sun_path + 1, address.data(), address.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + address.size());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&name), length) != 0) {
    ::close(fd);
    return -1;
  }
  FrameWriter hello;
  hello.U8(static_cast<std::uint8_t>(MessageKind::Hello)).Text(token);
  if (!SendFrame(fd, hello.bytes())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The text the host reads for a value: strings unit for unit, everything
// else as the script's own String() gives it.
std::u16string ArgumentText(JSCValue* value) {
  if (jsc_value_is_string(value)) {
    // jsc_value_to_string stops at a lone surrogate; the JSON form keeps it.
    gchar* json = jsc_value_to_json(value, 0);
    std::u16string text;
    const bool parsed = json && JsonStringToUtf16(json, text);
    g_free(json);
    if (parsed) return text;
  }
  gchar* utf8 = jsc_value_to_string(value);
  if (!utf8) {
    // A value String() throws for (a symbol): the call goes on without it.
    jsc_context_clear_exception(jsc_value_get_context(value));
    return u"undefined";
  }
  std::u16string text = platform::Utf8ToUtf16(utf8);
  g_free(utf8);
  return text;
}

struct BoundName {
  std::string name;
  guint64 pageId = 0;
};

JSCValue* CallHost(GPtrArray* args, gpointer data) {
  const auto* bound = static_cast<const BoundName*>(data);
  JSCContext* context = jsc_context_get_current();
  FrameWriter question;
  question.U8(static_cast<std::uint8_t>(MessageKind::Call)).U64(bound->pageId).Text(bound->name);
  question.U32(args ? args->len : 0);
  for (guint i = 0; args && i < args->len; ++i)
    question.Wide(ArgumentText(static_cast<JSCValue*>(args->pdata[i])));

  std::string answer;
  if (!Ask(question.bytes(), answer)) return jsc_value_new_undefined(context);
  FrameReader reader(answer);
  const auto kind = static_cast<ResultKind>(reader.U8());
  JSCValue* result = nullptr;
  switch (kind) {
    case ResultKind::Null:
      result = jsc_value_new_null(context);
      break;
    case ResultKind::Boolean:
      result = jsc_value_new_boolean(context, reader.U8() != 0);
      break;
    case ResultKind::Number:
      result = jsc_value_new_number(context, reader.I32());
      break;
    case ResultKind::String: {
      const std::u16string text = reader.Wide();
      // Built from JSON so that every unit, lone surrogates too, arrives.
      if (reader.ok()) result = jsc_value_new_from_json(context, Utf16ToJsonString(text).c_str());
      break;
    }
    case ResultKind::Undefined:
      break;
  }
  if (!reader.ok() && result) {
    g_object_unref(result);
    result = nullptr;
  }
  return result ? result : jsc_value_new_undefined(context);
}

void FreeBoundName(gpointer data) { delete static_cast<BoundName*>(data); }

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  const guint64 pageId = webkit_web_page_get_id(page);
  FrameWriter question;
  question.U8(static_cast<std::uint8_t>(MessageKind::Bindings)).U64(pageId);
  std::string answer;
  if (!Ask(question.bytes(), answer)) return;
  FrameReader reader(answer);
  const std::uint32_t count = reader.U32();
  std::vector<BindingInfo> bindings;
  for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
    BindingInfo binding;
    binding.name = reader.Text();
    binding.declared = reader.U32();
    if (reader.ok()) bindings.push_back(std::move(binding));
  }
  if (bindings.empty()) return;

  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  for (const BindingInfo& binding : bindings) {
    auto* bound = new BoundName{binding.name, pageId};
    JSCValue* function = jsc_value_new_function_variadic(context, binding.name.c_str(), G_CALLBACK(CallHost),
                                                         bound, FreeBoundName, JSC_TYPE_VALUE);
    jsc_context_set_value(context, binding.name.c_str(), function);
    g_object_unref(function);
  }
  g_object_unref(context);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

gboolean OnSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (!uri) return FALSE;
  const std::string packagePrefix = std::string(kPackageScheme) + ":";
  std::string address = uri;
  // In-memory addresses are not requests anyone could answer.
  if (StartsWith(address, "data:") || StartsWith(address, "blob:") || StartsWith(address, "about:"))
    return FALSE;
  // Relative addresses inside a package document come back in the package
  // scheme: the host is asked about the file:// address they stand for.
  const bool fromPackage = StartsWith(address, packagePrefix);
  if (fromPackage) address = "file:" + address.substr(packagePrefix.size());

  FrameWriter question;
  question.U8(static_cast<std::uint8_t>(MessageKind::Request))
      .U64(webkit_web_page_get_id(page))
      .Text(address);
  std::string answer;
  Verdict verdict = Verdict::GoOn;
  if (Ask(question.bytes(), answer)) {
    FrameReader reader(answer);
    verdict = static_cast<Verdict>(reader.U8());
    if (!reader.ok()) verdict = Verdict::GoOn;
  }
  switch (verdict) {
    case Verdict::FromPackage:
      webkit_uri_request_set_uri(request, (packagePrefix + address.substr(5)).c_str());
      return FALSE;
    case Verdict::Blocked:
      return TRUE;
    case Verdict::GoOn:
      break;
  }
  if (fromPackage) webkit_uri_request_set_uri(request, address.c_str());  // the file on disk
  return FALSE;
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
}

}  // namespace
}  // namespace webkit_engine

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  using namespace webkit_engine;
  auto* variant = const_cast<GVariant*>(data);
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(ss)"))) {
    Complain("started without the UI process's address");
    return;
  }
  const gchar* address = nullptr;
  const gchar* token = nullptr;
  g_variant_get(variant, "(&s&s)", &address, &token);
  channel = Connect(address, token);
  answers = std::make_unique<FrameReceiver>(channel);
  if (channel < 0) {
    Complain("cannot reach the UI process");
    return;
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
}
