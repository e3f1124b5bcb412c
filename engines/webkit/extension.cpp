// The web process side of the engine: defines the host's bound functions as
// global functions of every page and asks the UI process, synchronously over
// the socket it was given, to run them; announces every request to the UI
// process and sends answered ones to the package scheme.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <JavaScriptCore/JavaScript.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engines/webkit/wire.h"
#include "platform/c_edge.h"

namespace webkit_engine {
namespace {

int channel = -1;  // to the UI process; -1 when it could not be reached
std::unique_ptr<FrameReceiver> answers;  // its frames

void Complain(const std::string& message) {
  std::fprintf(stderr, "webview extension: %s\n", message.c_str());
}

// WebKit's signals reach these behind the C edge.
void CallbackFailed(const char* what) { Complain(std::string("a WebKit signal: ") + what); }
template <auto Callback>
constexpr auto Shielded = &platform::Guarded<Callback, CallbackFailed>::Call;

// One question, one answer; the web process's main thread waits for it.
bool Ask(const std::string& question, std::string& answer) {
  if (channel < 0) return false;
  // Never sent, so the channel is as it was.
  if (question.size() > kMaxFrameBytes) {
    Complain("a question of " + std::to_string(question.size()) + " bytes, over the frames' limit, not asked");
    return false;
  }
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

// The bound functions are made through the script engine's C interface:
// its values and UTF-16 strings are taken and made as they are, without a
// wrapper object per value or a JSON round trip (half a call's time).

// The text the host reads for a value: strings unit for unit (lone
// surrogates too), everything else as the script's own String() gives it.
// Null for a value String() throws for (a symbol): the call goes on with
// "undefined" there.
JSStringRef ArgumentString(JSContextRef context, JSValueRef value) {
  JSValueRef thrown = nullptr;
  return JSValueToStringCopy(context, value, &thrown);
}

constexpr char16_t kUndefined[] = u"undefined";

std::size_t UnitsOf(JSStringRef text) { return text ? JSStringGetLength(text) : sizeof kUndefined / 2 - 1; }

std::u16string UnitsIn(JSStringRef text) {
  if (!text) return kUndefined;
  return std::u16string(reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(text)), JSStringGetLength(text));
}

struct BoundName {
  std::string name;
  guint64 pageId = 0;
};

JSValueRef CallHost(JSContextRef context, JSObjectRef function, JSObjectRef, size_t count,
                    const JSValueRef arguments[], JSValueRef*) {
  const auto* bound = static_cast<const BoundName*>(JSObjectGetPrivate(function));
  if (!bound) return JSValueMakeUndefined(context);
  // Measured before any text is copied: a call over the limit goes without
  // its texts and fails alone, where one frame too large would end the
  // channel for every later call.
  std::vector<JSStringRef> texts(count);
  std::uint64_t units = 0;
  for (size_t i = 0; i < count; ++i) {
    texts[i] = ArgumentString(context, arguments[i]);
    units += UnitsOf(texts[i]);
  }
  const bool fits = units <= kMaxCallArgumentUnits;
  FrameWriter question;
  question.U8(static_cast<std::uint8_t>(fits ? MessageKind::Call : MessageKind::OversizedCall))
      .U64(bound->pageId)
      .Text(bound->name);
  question.U32(static_cast<std::uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    if (fits) question.Wide(UnitsIn(texts[i]));
    if (texts[i]) JSStringRelease(texts[i]);
  }
  if (!fits) {
    Complain(bound->name + ": " + std::to_string(units) + " UTF-16 units of arguments, over the limit of " +
             std::to_string(kMaxCallArgumentUnits) + ": called without their texts");
  }

  std::string answer;
  if (!Ask(question.bytes(), answer)) return JSValueMakeUndefined(context);
  FrameReader reader(answer);
  const auto kind = static_cast<ResultKind>(reader.U8());
  JSValueRef result = nullptr;
  switch (kind) {
    case ResultKind::Null:
      result = JSValueMakeNull(context);
      break;
    case ResultKind::Boolean:
      result = JSValueMakeBoolean(context, reader.U8() != 0);
      break;
    case ResultKind::Number:
      result = JSValueMakeNumber(context, reader.I32());
      break;
    case ResultKind::String: {
      const std::u16string text = reader.Wide();
      if (!reader.ok()) break;
      JSStringRef string =
          JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.data()), text.size());
      result = JSValueMakeString(context, string);
      JSStringRelease(string);
      break;
    }
    case ResultKind::Undefined:
      break;
  }
  return result && reader.ok() ? result : JSValueMakeUndefined(context);
}

void FreeBoundName(JSObjectRef function) { delete static_cast<BoundName*>(JSObjectGetPrivate(function)); }

// Callable objects carrying their name and page; Function.prototype above
// them, so that apply, call and bind work as on any function.
JSClassRef BoundFunctionClass() {
  static JSClassRef bound = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "Function";
    definition.attributes = kJSClassAttributeNoAutomaticPrototype;
    definition.callAsFunction = CallHost;
    definition.finalize = FreeBoundName;
    return JSClassCreate(&definition);
  }();
  return bound;
}

JSObjectRef PropertyObject(JSContextRef context, JSObjectRef object, const char* name) {
  JSStringRef key = JSStringCreateWithUTF8CString(name);
  const JSValueRef value = JSObjectGetProperty(context, object, key, nullptr);
  JSStringRelease(key);
  return value && JSValueIsObject(context, value) ? JSValueToObject(context, value, nullptr) : nullptr;
}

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

  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context = webkit_frame_get_javascript_context_for_script_world(frame, world);
  G_GNUC_END_IGNORE_DEPRECATIONS
  JSObjectRef global = JSContextGetGlobalObject(context);
  // The page's scripts have not run yet: Function is still the script engine's.
  JSObjectRef functionClass = PropertyObject(context, global, "Function");
  JSObjectRef functionPrototype = functionClass ? PropertyObject(context, functionClass, "prototype") : nullptr;
  for (const BindingInfo& binding : bindings) {
    JSObjectRef function = JSObjectMake(context, BoundFunctionClass(), new BoundName{binding.name, pageId});
    if (functionPrototype) JSObjectSetPrototype(context, function, functionPrototype);
    JSStringRef name = JSStringCreateWithUTF8CString(binding.name.c_str());
    JSObjectSetProperty(context, global, name, function, kJSPropertyAttributeNone, nullptr);
    JSStringRelease(name);
  }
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
  g_signal_connect(page, "send-request", G_CALLBACK(Shielded<OnSendRequest>), nullptr);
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
  g_signal_connect(extension, "page-created", G_CALLBACK(Shielded<OnPageCreated>), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(Shielded<OnWindowObjectCleared>), nullptr);
}
