// GTK's own part of the start, which the program cannot leave out: the
// libraries' loading, gtk_init (the display and its visuals), a main window
// of the program's size with a child, shown, and the main loop up to its
// first idle call, where the probe engine answers its first request. Then
// it appends a line to the file named by its argument and ends.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

gboolean Ready(gpointer path) {
  if (std::FILE* out = std::fopen(static_cast<const char*>(path), "a")) {
    std::fputs("ready\n", out);
    std::fclose(out);
  }
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "vorlix");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 700);
  gtk_widget_show(window);
  GtkWidget* child = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show(child);
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, Ready, argv[1], nullptr);
  gtk_main();
  return 0;
}
