#include "engines/webkit/package_scheme.h"

#include <cstring>
#include <memory>

#include "engines/webkit/wire.h"

namespace webkit_engine {
namespace {

std::string CharsetOf(const std::string& mime) {
  const std::string::size_type at = mime.find("charset=");
  if (at == std::string::npos) return {};
  std::string charset = mime.substr(at + std::strlen("charset="));
  const std::string::size_type end = charset.find(';');
  return end == std::string::npos ? charset : charset.substr(0, end);
}

struct BytesLoad {
  wkeWebViewObject* view;
  std::string url;
  Answer answer;
};

// Outside the decision: a load started inside it would re-enter it.
gboolean LoadAnsweredDocument(gpointer data) {
  std::unique_ptr<BytesLoad> load(static_cast<BytesLoad*>(data));
  wkeWebViewObject* view = load->view;
  if (!view->widget) return G_SOURCE_REMOVE;
  GBytes* bytes = g_bytes_new_static(load->answer.data, load->answer.length);
  const std::string mime =
      load->answer.mime.empty() ? "text/html" : load->answer.mime.substr(0, load->answer.mime.find(';'));
  const std::string charset = CharsetOf(load->answer.mime);
  webkit_web_view_load_bytes(view->widget, bytes, mime.c_str(), charset.empty() ? nullptr : charset.c_str(),
                             load->url.c_str());
  g_bytes_unref(bytes);
  return G_SOURCE_REMOVE;
}

}  // namespace

void OnPackageRequest(WebKitURISchemeRequest* request, gpointer) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  std::string key = uri.substr(std::strlen(kPackageScheme) + 1);
  auto found = State().answers.find(key);
  if (found == State().answers.end() && key.find('#') != std::string::npos) {
    found = State().answers.find(key.substr(0, key.find('#')));
  }
  if (found == State().answers.end()) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no answer for %s", uri.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const Answer& answer = found->second;
  GInputStream* stream = answer.length > 0 ? g_memory_input_stream_new_from_data(
                                                 answer.data, static_cast<gssize>(answer.length), nullptr)
                                           : g_memory_input_stream_new();
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.length));
  if (!answer.mime.empty()) webkit_uri_scheme_response_set_content_type(response, answer.mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Without it the memory cache answers later pages without asking here.
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // fetch and XHR from a file:// page reach this scheme across origins.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void ShowAnsweredDocument(wkeWebViewObject* view, const std::string& url, const Answer& answer) {
  g_idle_add(Shielded<LoadAnsweredDocument>, new BytesLoad{view, url, answer});
}

}  // namespace webkit_engine
