// The WebKit start and memory benches' peer: a bare WebKitGTK program with
// WebKit's default settings, one 1200x700 window holding one web view that
// shows FOLDER/source/tools.html as a file:// address. Ends when its window
// closes or on SIGTERM (its default action). Prints each title the page
// takes on a line of its own.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

void PrintTitle(WebKitWebView* view, GParamSpec*, gpointer) {
  const gchar* title = webkit_web_view_get_title(view);
  if (title) std::printf("%s\n", title);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 700);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  gchar* uri = g_filename_to_uri((std::string(argv[1]) + "/source/tools.html").c_str(), nullptr, nullptr);
  if (!uri) {
    std::fprintf(stderr, "%s: not a folder path\n", argv[1]);
    return 2;
  }
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  // The bench reads the page's report from its title.
  g_signal_connect(view, "notify::title", G_CALLBACK(PrintTitle), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
