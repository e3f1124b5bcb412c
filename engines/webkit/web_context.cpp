// The engine's web context, made once: its storage folders, the web process
// extension and its channel, the package scheme; and the web views made in it.
#include <dlfcn.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "engines/common/engine_exports.h"
#include "engines/webkit/engine_state.h"
#include "engines/webkit/package_scheme.h"
#include "engines/webkit/page_requests.h"
#include "engines/webkit/web_context.h"
#include "engines/webkit/wire.h"
#include "platform/user_folders_linux.h"

namespace webkit_engine {
namespace {

// The folder this library lies in: the program folder once installed.
std::string LibraryFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&wkeInitializeEx), &info) || !info.dli_fname) return ".";
  char resolved[PATH_MAX];
  const std::string path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The engine's storage and cache belong to the program, not to the user's
// browser: beside the library in a folder that can be written (a program
// folder of the user's own), else below the user's XDG data and cache homes
// (a copy installed by the package, whoever runs it, or a read-only folder).
struct WebsiteDataFolders {
  std::string data;
  std::string cache;
};
WebsiteDataFolders ChooseWebsiteDataFolders(const std::string& libraryFolder) {
  if (!platform::InstalledByPackage(libraryFolder) && access(libraryFolder.c_str(), W_OK) == 0) {
    return {libraryFolder + "/webview-data/data", libraryFolder + "/webview-data/cache"};
  }
  return {platform::XdgBaseFolder("XDG_DATA_HOME", "/.local/share") + "/vorlix/webview",
          platform::XdgBaseFolder("XDG_CACHE_HOME", "/.cache") + "/vorlix/webview"};
}

}  // namespace

void SetUpContext() {
  Engine& engine = State();
  if (engine.context) return;
  const std::string folder = LibraryFolder();
  const WebsiteDataFolders data = ChooseWebsiteDataFolders(folder);
  WebKitWebsiteDataManager* manager = WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.data.c_str(),
                   "base-cache-directory", data.cache.c_str(), nullptr));
  engine.context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  const std::string extensionFolder = folder + "/webview-extension";
  if (!g_file_test((extensionFolder + "/webview-extension.so").c_str(), G_FILE_TEST_EXISTS)) {
    Complain("no " + extensionFolder + "/webview-extension.so: pages get no bound functions and no package");
  }
  webkit_web_context_set_web_extensions_directory(engine.context, extensionFolder.c_str());
  std::string error;
  if (!engine.channel.Open(AnswerQuestion, error)) {
    Complain("no channel for the web processes: " + error);
  } else {
    webkit_web_context_set_web_extensions_initialization_user_data(
        engine.context,
        g_variant_new("(ss)", engine.channel.address().c_str(), engine.channel.token().c_str()));
  }
  webkit_web_context_register_uri_scheme(engine.context, kPackageScheme, Shielded<OnPackageRequest>, nullptr,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(engine.context);
  // Local, so that its documents may use file:// addresses the host leaves
  // to the disk; CORS-enabled for fetch and XHR from file:// pages.
  webkit_security_manager_register_uri_scheme_as_local(security, kPackageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPackageScheme);
}

std::string CurrentFolderUri() {
  gchar* cwd = g_get_current_dir();
  gchar* folderUri = g_filename_to_uri(cwd, nullptr, nullptr);
  const std::string base = std::string(folderUri ? folderUri : "file:///") + (folderUri ? "/" : "");
  g_free(folderUri);
  g_free(cwd);
  return base;
}

GtkWidget* NewWebView() {
  SetUpContext();
  WebKitSettings* settings = webkit_settings_new();
  // Drawn by the CPU: the page is text and boxes, and a GL compositor
  // (software GL where there is no GPU) costs its web process about half
  // its memory and the start some time, for no visible difference.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  webkit_settings_set_default_charset(settings, "UTF-8");
  GtkWidget* widget = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", State().context, "settings", settings, nullptr));
  g_object_unref(settings);
  return widget;
}

}  // namespace webkit_engine
