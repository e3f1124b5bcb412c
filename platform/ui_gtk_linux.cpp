// GTK 3 dialogs behaving as the Windows ones the host was made with: modal,
// owned by the web view's window, no overwrite prompt on save, the default
// extension added to a bare name.
#include "platform/ui_gtk.h"

#include <gtk/gtk.h>

#include "platform/platform.h"
#include "platform/utf.h"

namespace platform {
namespace {

UiServices previous{};

bool WindowSystemReady() { return gdk_display_get_default() != nullptr; }

// Labels in the user's language, from GTK's own translations.
const char* GtkLabel(const char* label) { return g_dgettext("gtk30", label); }

// The owner is the web view's widget; dialogs belong to its top-level window.
GtkWindow* OwnerWindow(void* owner) {
  if (!owner || !GTK_IS_WIDGET(owner)) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(owner));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// File names are UTF-8 to the rest of the host; GLib may be told otherwise.
std::string FileNameFromUtf8(const std::string& utf8) {
  gchar* name = g_filename_from_utf8(utf8.c_str(), -1, nullptr, nullptr, nullptr);
  if (!name) return {};
  std::string result(name);
  g_free(name);
  return result;
}

// Takes `name` (a GLib file name) and frees it.
bool Utf16FromFileName(gchar* name, std::u16string& path) {
  if (!name) return false;
  gchar* utf8 = g_filename_to_utf8(name, -1, nullptr, nullptr, nullptr);
  g_free(name);
  if (!utf8) return false;
  path = Utf8ToUtf16(utf8);
  g_free(utf8);
  return !path.empty();
}

void MessageBox(const std::u16string& text, const std::u16string& caption) {
  previous.showMessageBox(text, caption);
  if (!WindowSystemReady()) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s",
                                             Utf16ToUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), Utf16ToUtf8(caption).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

bool ChooseFolder(void* owner, const std::u16string& title, std::u16string& path) {
  if (!WindowSystemReady()) return previous.chooseFolder(owner, title, path);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      Utf16ToUtf8(title).c_str(), OwnerWindow(owner), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
      GtkLabel("_Cancel"), GTK_RESPONSE_CANCEL, GtkLabel("_Select"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Enter in the location field chooses, as in the Windows dialog.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Left alone it opens on the recent files, where no folder can be chosen;
  // the home folder stands where the Windows dialog shows the desktop.
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), g_get_home_dir());
  bool chosen = false;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    chosen = Utf16FromFileName(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)), path);
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

void AddFilters(GtkFileChooser* chooser, const FileDialogRequest& request) {
  bool first = true;
  for (const auto& [description, pattern] : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, Utf16ToUtf8(description).c_str());
    for (const std::string& each : GtkFilterPatterns(Utf16ToUtf8(pattern))) {
      gtk_file_filter_add_pattern(filter, each.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the filter's floating reference
    if (first) gtk_file_chooser_set_filter(chooser, filter);
    first = false;
  }
}

bool ChooseFile(const FileDialogRequest& request, std::u16string& path) {
  if (!WindowSystemReady()) return previous.chooseFile(request, path);
  const GtkFileChooserAction action = request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      Utf16ToUtf8(request.title).c_str(), OwnerWindow(request.owner), action, GtkLabel("_Cancel"),
      GTK_RESPONSE_CANCEL, GtkLabel(request.save ? "_Save" : "_Open"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Enter in the name field saves or opens, as in the Windows dialog.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  // Like the Windows dialog without its overwrite-prompt flag.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  AddFilters(chooser, request);
  // A folder whose text has no exact UTF-8 form is no folder to open at.
  // Without one the save chooser opens in the working folder (the
  // program's, where an export then lands on Enter alone); the open chooser
  // would show the recent files, a list the keypad's arrows cannot leave
  // for a folder, so it opens there too.
  std::string folder;
  if (ExactUtf8(request.initialFolder, folder)) folder = FileNameFromUtf8(folder);
  if (folder.empty() || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
    gchar* working = g_get_current_dir();
    folder = working;
    g_free(working);
  }
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  std::string name;
  if (request.save && ExactUtf8(request.suggestedName, name) && !name.empty()) {
    gtk_file_chooser_set_current_name(chooser, name.c_str());
  }

  bool chosen = false;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    chosen = Utf16FromFileName(gtk_file_chooser_get_filename(chooser), path);
    if (chosen && request.save && !request.defaultExtension.empty()) {
      path = Utf8ToUtf16(WithDefaultExtension(Utf16ToUtf8(path), Utf16ToUtf8(request.defaultExtension)));
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

// A failure shows nothing here (as on Windows, where the shell shows its
// own): the page hears of it and says so.
bool OpenWithShell(const std::u16string& target) {
  const std::string uri = ShellUri(target);
  if (uri.empty()) return false;
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return true;
  g_clear_error(&error);
  return false;
}

}  // namespace

void InstallGtkUi() {
  UiServices& ui = Ui();
  if (ui.showMessageBox == MessageBox) return;
  previous = ui;
  ui = UiServices{MessageBox, ChooseFolder, ChooseFile, OpenWithShell};
}

std::vector<std::string> GtkFilterPatterns(const std::string& windowsPattern) {
  std::vector<std::string> patterns;
  std::size_t start = 0;
  while (start <= windowsPattern.size()) {
    std::size_t end = windowsPattern.find(';', start);
    if (end == std::string::npos) end = windowsPattern.size();
    const std::string one = windowsPattern.substr(start, end - start);
    if (one == "*.*") {
      patterns.push_back("*");
    } else if (!one.empty()) {
      std::string gtk;
      for (const char c : one) {
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (lower || upper) {
          gtk += '[';
          gtk += lower ? c : static_cast<char>(c - 'A' + 'a');
          gtk += upper ? c : static_cast<char>(c - 'a' + 'A');
          gtk += ']';
        } else {
          gtk += c;
        }
      }
      patterns.push_back(gtk);
    }
    start = end + 1;
  }
  return patterns;
}

std::string ShellUri(const std::u16string& target) {
  std::string text;
  if (!ExactUtf8(target, text) || text.empty()) return {};
  if (gchar* scheme = g_uri_parse_scheme(text.c_str())) {
    g_free(scheme);
    return text;
  }
  const std::string name = FileNameFromUtf8(text);
  if (name.empty()) return {};
  GFile* file = g_file_new_for_path(name.c_str());
  gchar* fileUri = g_file_get_uri(file);
  std::string uri = fileUri ? fileUri : "";
  g_free(fileUri);
  g_object_unref(file);
  return uri;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  // As on Windows, a name that starts with a dot (".notes") has an extension.
  const bool hasExtension = dot != std::string::npos && dot >= nameStart;
  if (hasExtension || extension.empty() || nameStart == path.size()) return path;
  return path + "." + extension;
}

}  // namespace platform
