// The probe's window code on GTK 3: the child is a GtkDrawingArea in the
// host's GtkWindow (or any other container), the main loop is GLib's.
#include <gtk/gtk.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <utility>

#include "engines/probe/probe_window.h"
#include "engines/probe/shielded.h"

namespace probe {
namespace {

void OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  const auto* events = static_cast<ChildWindowEvents*>(data);
  Shielded([&] {
    if (events->resized) events->resized(allocation->width, allocation->height);
  });
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* key, gpointer data) {
  const auto* events = static_cast<ChildWindowEvents*>(data);
  const guint32 code = gdk_keyval_to_unicode(key->keyval);
  if (code != 0) {
    Shielded([&] {
      if (events->typed) events->typed(code);
    });
  }
  return FALSE;
}

// A click gives the keyboard to the page, as in a browser.
gboolean OnButtonPress(GtkWidget* widget, GdkEventButton*, gpointer) {
  gtk_widget_grab_focus(widget);
  return FALSE;
}

void OnDestroy(GtkWidget* widget, gpointer data) {
  auto* events = static_cast<ChildWindowEvents*>(data);
  // Once only: the handlers go with the first destroy signal.
  g_signal_handlers_disconnect_by_data(widget, data);
  Shielded([&] {
    if (events->destroyed) events->destroyed();
  });
}

void DeleteEvents(gpointer data) { delete static_cast<ChildWindowEvents*>(data); }

gboolean RunTask(gpointer data) {
  Shielded(*static_cast<std::function<void()>*>(data));
  return G_SOURCE_REMOVE;
}

void DeleteTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void* CreateChildWindow(void* parent, int x, int y, int width, int height, ChildWindowEvents events,
                        std::string& error) {
  if (!parent || !GTK_IS_CONTAINER(parent)) {
    error = "the parent window is not a GTK container";
    return nullptr;
  }
  GtkContainer* container = GTK_CONTAINER(parent);
  if (GTK_IS_BIN(container) && gtk_bin_get_child(GTK_BIN(container))) {
    error = "the parent window already holds a child";
    return nullptr;
  }
  GtkWidget* child = gtk_drawing_area_new();
  gtk_widget_set_name(child, "webview-probe");
  if (GTK_IS_FIXED(container)) {
    // A fixed container places by position and takes the child's own size.
    gtk_widget_set_size_request(child, width, height);
    gtk_fixed_put(GTK_FIXED(container), child, x, y);
  } else {
    // Any other container (the host's window) decides the child's size; the
    // given size is what the host expects it to be, logged at creation.
    gtk_container_add(container, child);
  }
  auto* owned = new ChildWindowEvents(std::move(events));
  g_object_set_data_full(G_OBJECT(child), "webview-probe-events", owned, DeleteEvents);
  g_signal_connect(child, "size-allocate", G_CALLBACK(OnSizeAllocate), owned);
  g_signal_connect(child, "destroy", G_CALLBACK(OnDestroy), owned);
  gtk_widget_set_can_focus(child, TRUE);
  gtk_widget_add_events(child, GDK_KEY_PRESS_MASK | GDK_BUTTON_PRESS_MASK);
  g_signal_connect(child, "key-press-event", G_CALLBACK(OnKeyPress), owned);
  g_signal_connect(child, "button-press-event", G_CALLBACK(OnButtonPress), nullptr);
  gtk_widget_show(child);
  // Keys typed into the host's window reach the page from the start.
  gtk_widget_grab_focus(child);
  return child;
}

void ShowChildWindow(void* child, bool show) {
  if (show) {
    gtk_widget_show(GTK_WIDGET(child));
  } else {
    gtk_widget_hide(GTK_WIDGET(child));
  }
}

void DestroyChildWindow(void* child) { gtk_widget_destroy(GTK_WIDGET(child)); }

void CloseMainWindow(void* child) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(child));
  GdkWindow* window = GTK_IS_WINDOW(top) ? gtk_widget_get_window(top) : nullptr;
  if (!window) return;
  // A delete event on GDK's own queue, as the window system's close
  // arrives: handled by GDK's event source, not by an idle call.
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(window));
  event->any.send_event = TRUE;
  gdk_display_put_event(gdk_window_get_display(window), event);
  gdk_event_free(event);
}

void PostTask(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunTask, new std::function<void()>(std::move(task)), DeleteTask);
}

std::string EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string CurrentDirectory() { return std::filesystem::current_path().generic_u8string(); }

void ReleaseFreedMemory() { malloc_trim(0); }

}  // namespace probe
