// The Linux program: a GTK main window of 1200x700 holding the engine's web
// window, started in the same order as on Windows.
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gmodule.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "app/shell_state.h"
#include "app/startup.h"
#include "bridge/account_name.h"
#include "platform/c_edge.h"
#include "platform/platform.h"
#include "platform/ui_gtk.h"
#include "platform/user_folders_linux.h"
#include "platform/utf.h"

namespace vorlix {
namespace {

// GTK's and GLib's calls into the program stop at the C edge: a failure is
// a line on standard error, and the callback's zero.
void CallbackFailed(const char* what) { std::fprintf(stderr, "a GTK callback failed: %s\n", what); }
template <auto Callback>
constexpr auto Shielded = &platform::Guarded<Callback, CallbackFailed>::Call;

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
    if (!IgnoredAtStart(signal)) g_unix_signal_add(signal, Shielded<OnEndSignal>, nullptr);
  }
}

// WebKit's libraries are the longest step before the page can be asked for
// (100 to 230 ms): they load on a thread of their own from the start of
// main, beside GTK's start and the key derivation. Only loaded: no entry
// point is called, and the engine makes nothing, before the database is
// open. Through GModule, whose lock GLib takes before the loader's: libsoup's
// constructor opens a module while the loader's lock is held, and a plain
// dlopen here deadlocked against gtk_init opening its modules.
class EngineLibraryLoad {
 public:
  explicit EngineLibraryLoad(const std::u16string& path)
      : thread_([file = platform::Utf16ToUtf8(path)] {
          g_module_open(file.c_str(), static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
        }) {}
  ~EngineLibraryLoad() { Wait(); }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }
  EngineLibraryLoad(const EngineLibraryLoad&) = delete;
  EngineLibraryLoad& operator=(const EngineLibraryLoad&) = delete;

 private:
  std::thread thread_;  // StartWebView's load of the library waits for this one's
};

// The database opens on a thread of its own from before gtk_init; its
// outcome is taken once the main window exists.
class DatabaseOpen {
 public:
  explicit DatabaseOpen(const std::u16string& programDir)
      : thread_([this, programDir] { opened_ = OpenProgramDatabase(programDir); }) {}
  ~DatabaseOpen() {
    if (thread_.joinable()) thread_.join();
  }
  DatabaseOpen(const DatabaseOpen&) = delete;
  DatabaseOpen& operator=(const DatabaseOpen&) = delete;

  bool Opened() {
    if (thread_.joinable()) thread_.join();
    return opened_;
  }

 private:
  bool opened_ = false;
  std::thread thread_;
};

bool StartMainWindow(const std::u16string& programDir, DatabaseOpen& database) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  MainWindow = window;
  gtk_window_set_title(GTK_WINDOW(window), platform::Utf16ToUtf8(WindowTitle()).c_str());
  // The desktop entry's keypad icon from the icon theme, so that window
  // lists and task switchers show it, not only a match by window class.
  gtk_window_set_icon_name(GTK_WINDOW(window), "vorlix");
  gtk_window_set_default_size(GTK_WINDOW(window), kWindowWidth, kWindowHeight);
  g_signal_connect(window, "destroy", G_CALLBACK(Shielded<OnMainWindowDestroy>), nullptr);
  g_signal_connect(window, "key-press-event", G_CALLBACK(Shielded<OnKeyPress>), nullptr);
  // Shown once the database is open (or not), still before any box; the
  // engine's library may still be loading.
  const bool opened = database.Opened();
  if (opened) SetMainWindowTitle(TitleInLanguage());
  gtk_widget_show(window);
  if (!ShowDatabaseErrorUnless(opened)) return false;
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  if (!StartWebView(width, height, true, programDir)) return false;
  OpenStartPage(StartPageHtml);
  return true;
}

// GDK looks for GL visuals in gtk_init, loading Mesa's GL libraries (40 to
// 50 ms, under the loader's lock beside the engine's load); nothing in this
// process draws with GL, the engine drawing its pages on the CPU. Asked of
// GDK by its variable, set before the threads start and taken out once they
// are done, before the page can start a program (a GDK_GL of the user's own
// is left as it is).
bool SkipGdkGlProbe() { return !std::getenv("GDK_GL") && setenv("GDK_GL", "disable", 0) == 0; }

// GDK takes the desktop's start-up id out of the environment in gtk_init,
// while the threads above may read the environment: taken out here, before
// them, and handed to the display once it is open, as GDK itself does.
std::string TakeStartupId() {
  const char* id = std::getenv("DESKTOP_STARTUP_ID");
  std::string taken = id && g_utf8_validate(id, -1, nullptr) ? id : "";
  unsetenv("DESKTOP_STARTUP_ID");
  return taken;
}

void GiveStartupId(const std::string& id) {
  GdkDisplay* display = gdk_display_get_default();
  if (id.empty() || !display) return;
  if (GDK_IS_X11_DISPLAY(display)) gdk_x11_display_set_startup_notification_id(display, id.c_str());
  if (GDK_IS_WAYLAND_DISPLAY(display)) gdk_wayland_display_set_startup_notification_id(display, id.c_str());
}

}  // namespace

const std::u16string& WindowTitle() {
  static const std::u16string title = u"沃利克斯数字键练习工具";
  return title;
}

void SetMainWindowTitle(const std::u16string& title) {
  gtk_window_set_title(GTK_WINDOW(MainWindow), platform::Utf16ToUtf8(title).c_str());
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
  const std::string startupId = TakeStartupId();
  const bool glProbeSkipped = SkipGdkGlProbe();
  // The account's name and the GBK converter, which the database's thread
  // needs first, are looked up here: each loads a library of the C
  // library's own (an NSS module, the converter), which would otherwise
  // wait for the engine's load under the loader's lock, or, holding the
  // converters' lock, deadlock against a library that converts as it loads.
  AccountNameText();
  const std::u16string programDir = ProgramDirectoryOf(platform::ProgramPath());
  // The guard comes before the database: a second start only reads the
  // interface's language from it, read only, for its message. The
  // database's thread is made before the engine's load begins: a thread
  // made meanwhile waits for the loader (its thread-local storage) until
  // the libraries are in.
  const platform::InstanceGuard guard = platform::AcquireSingleInstance(u"vorlix");
  std::optional<DatabaseOpen> database;
  if (guard != platform::InstanceGuard::AlreadyRunning) {
    std::u16string folder;
    EnterProgramFolder(folder);
    database.emplace(folder);
  }
  EngineLibraryLoad engine(EngineLibraryPath(programDir));
  // Without a display gtk_init ends the program; the database's thread is
  // let finish first.
  if (!gtk_init_check(&argc, &argv)) {
    database.reset();
    gtk_init(&argc, &argv);
  }
  GiveStartupId(startupId);
  EndOnSignals();
  platform::InstallGtkUi();
  if (guard == platform::InstanceGuard::AlreadyRunning) {
    ShowAlreadyRunning();
    return -1;
  }
  if (!StartMainWindow(programDir, *database)) return 0;
  engine.Wait();
  if (glProbeSkipped) unsetenv("GDK_GL");
  gtk_main();
  return 0;
}
