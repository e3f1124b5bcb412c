// The Linux program: a GTK main window of 1200x700 holding the engine's web
// window, started in the same order as on Windows.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/shell_state.h"
#include "app/startup.h"
#include "platform/platform.h"
#include "platform/ui_gtk.h"
#include "platform/user_folders_linux.h"
#include "platform/utf.h"

namespace vorlix {
namespace {

constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 700;

// Alt with "?" or "/" is taken by the window and never reaches the page.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  const bool alt = (event->state & GDK_MOD1_MASK) != 0;
  const guint32 character = gdk_keyval_to_unicode(event->keyval);
  return alt && (character == '?' || character == '/') ? TRUE : FALSE;
}

// Cleared at once: a signal handled in the same main-loop pass as the close
// (as at a log-out) must not destroy the window a second time.
void OnMainWindowDestroy(GtkWidget*, gpointer) {
  MainWindow = nullptr;
  PostQuit();
}

// A log-out (SIGHUP), Ctrl+C (SIGINT) or kill (SIGTERM) ends the program as
// closing its window does: from the main loop, with exit code 0, so the
// database is closed and the engine's processes end with the host. Before
// the main loop runs (a start-up message box) or inside another loop (a
// modal dialog's), nothing would end those: the program ends there, through
// exit and the same destructors.
gboolean OnEndSignal(gpointer) {
  if (MainWindow) {
    GtkWidget* window = static_cast<GtkWidget*>(MainWindow);
    MainWindow = nullptr;
    gtk_widget_destroy(window);
  }
  if (gtk_main_level() == 1 && g_main_depth() == 1) {
    PostQuit();
  } else {
    std::exit(0);
  }
  return G_SOURCE_CONTINUE;
}

// A signal ignored when the program was started stays ignored: `nohup`
// asks so of SIGHUP, and a shell of SIGINT for a job in the background.
bool IgnoredAtStart(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void EndOnSignals() {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    if (!IgnoredAtStart(signal)) g_unix_signal_add(signal, OnEndSignal, nullptr);
  }
}

bool StartMainWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  MainWindow = window;
  gtk_window_set_title(GTK_WINDOW(window), platform::Utf16ToUtf8(WindowTitle()).c_str());
  // The desktop entry's keypad icon from the icon theme, so that window
  // lists and task switchers show it, not only a match by window class.
  gtk_window_set_icon_name(GTK_WINDOW(window), "vorlix");
  gtk_window_set_default_size(GTK_WINDOW(window), kWindowWidth, kWindowHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(OnMainWindowDestroy), nullptr);
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);

  std::u16string programDir;
  EnterProgramFolder(programDir);
  // The key derivation and the loading of the engine's libraries, each
  // tens of milliseconds, overlap: the database opens on a thread of its
  // own while the engine library is only loaded here, none of its entry
  // points called before the database is open. The window is shown then
  // (the key derivation is usually done by the time the library is), still
  // before any box: once loaded, the engine starts its web process, the
  // longest step of the start, when a window is shown.
  bool opened = false;
  std::thread database([&opened, &programDir] { opened = OpenProgramDatabase(programDir); });
  platform::LoadSharedLibrary(EngineLibraryPath(programDir));  // loaded again by StartWebView
  database.join();
  gtk_widget_show(window);
  if (!ShowDatabaseErrorUnless(opened)) return false;
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  if (!StartWebView(width, height, true, programDir)) return false;
  OpenStartPage(StartPageHtml);
  return true;
}

}  // namespace

const std::u16string& WindowTitle() {
  static const std::u16string title = u"沃利克斯数字键练习工具";
  return title;
}

// The main window and the web window may both report their end.
void PostQuit() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace vorlix

int main(int argc, char** argv) {
  using namespace vorlix;
  platform::KeepDiagnosticsOutOfJournal();
  for (const std::string& line : platform::KeepToOwnFolders()) std::printf("%s\n", line.c_str());
  gtk_init(&argc, &argv);  // the command line is otherwise ignored
  EndOnSignals();
  platform::InstallGtkUi();
  if (platform::AcquireSingleInstance(u"vorlix") == platform::InstanceGuard::AlreadyRunning) {
    platform::ShowMessageBox(u"您已经运行了一个程序，请勿重复运行!", u"警告");
    return -1;
  }
  if (!StartMainWindow()) return 0;
  gtk_main();
  return 0;
}
