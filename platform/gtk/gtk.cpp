// File dialogs and message boxes on GTK3. GTK is started on first use; when
// it cannot open a display, dialogs answer "" and messages go to stderr.
// A quit signal (SIGINT, SIGTERM) closes an open dialog as cancelled, and
// once one has come no dialog opens, so the program ends as at any other time.
// With an owner window, a dialog is transient for it and centred on it, and
// the owner's picture is shown again wherever a dialog uncovers it.
#include "platform/gtk.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/input.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace platform::gtk {

namespace {

bool Started() {
  static const bool ok = [] {
    // Without a session bus the file chooser cannot store its settings;
    // keep them in memory instead of warning on every change.
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  return ok;
}

bool QuitSignalCame() { return platform::QuitSignalled != 0; }

// The owner's window as a GdkWindow of GTK's display (a new reference), or
// null when there is none or GTK does not draw on X11.
GdkWindow* OwnerWindow(const Owner& owner) {
#ifdef GDK_WINDOWING_X11
  const uint64_t xid = owner.x11_window ? owner.x11_window() : 0;
  GdkDisplay* display = gdk_display_get_default();
  if (xid == 0 || !display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  gdk_x11_display_error_trap_push(display);  // the window may be gone
  GdkWindow* window = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(xid));
  gdk_x11_display_error_trap_pop_ignored(display);
  return window;
#else
  (void)owner;
  return nullptr;
#endif
}

// Where the dialog goes: centred on the owner's window and kept inside the
// work area of its monitor; a file dialog (`take_size`) as large as the
// owner's window, but not smaller than it can be used nor larger than the
// work area. Gives the dialog's size.
GtkRequisition PlaceOnOwner(GtkWindow* dialog, GdkWindow* owner, bool take_size) {
  GdkDisplay* display = gdk_window_get_display(owner);
  GdkRectangle frame{}, area{};
  gdk_window_get_frame_extents(owner, &frame);
  int ox = 0, oy = 0;
  gdk_window_get_origin(owner, &ox, &oy);
  const int ow = gdk_window_get_width(owner), oh = gdk_window_get_height(owner);
  gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(display, owner), &area);
  // The window manager's frame around the owner stands for the dialog's own.
  const int decor_w = std::max(0, frame.width - ow), decor_h = std::max(0, frame.height - oh);
  const int max_w = std::max(1, area.width - decor_w), max_h = std::max(1, area.height - decor_h);
  GtkRequisition size{};
  if (take_size) {
    size.width = std::min(std::max(ow, 560), max_w);
    size.height = std::min(std::max(oh, 400), max_h);
    gtk_window_set_default_size(dialog, size.width, size.height);
  } else {
    gtk_widget_get_preferred_size(GTK_WIDGET(dialog), nullptr, &size);
  }
  const int left = std::max(area.x, std::min(ox + (ow - size.width) / 2, area.x + max_w - size.width));
  const int top = std::max(area.y, std::min(oy + (oh - size.height) / 2, area.y + max_h - size.height));
  gtk_window_set_position(dialog, GTK_WIN_POS_NONE);
  gtk_window_move(dialog, left - (ox - frame.x), top - (oy - frame.y));
  return size;
}

// A key that comes while the focused widget is not realized yet (the file
// chooser's location entry right after Ctrl+L, when the keys come fast) is
// dropped here, as GTK would drop it, but without GTK's critical warning.
void DropKeysForUnrealizedFocus(GtkWidget* dialog) {
  auto handler = +[](GtkWidget* window, GdkEvent*, gpointer) -> gboolean {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    return focus && !gtk_widget_get_realized(focus);
  };
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(handler), nullptr);
  g_signal_connect(dialog, "key-release-event", G_CALLBACK(handler), nullptr);
}

// The file chooser inside a file dialog, or null.
GtkWidget* ChooserOf(GtkWidget* dialog) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))));
  for (GList* c = children; c && !found; c = c->next)
    if (GTK_IS_FILE_CHOOSER(c->data)) found = GTK_WIDGET(c->data);
  g_list_free(children);
  return found;
}

// Makes the dialog transient for the owner's window and places it there.
// A file chooser asks its dialog for a size of its own when it is mapped;
// the size taken from the owner is asked for right after, in one go.
void TieToOwner(GtkWidget* dialog, const Owner& owner, bool take_size) {
  GdkWindow* parent = OwnerWindow(owner);
  if (!parent) return;
  gtk_widget_realize(dialog);
  gdk_window_set_transient_for(gtk_widget_get_window(dialog), parent);
  const GtkRequisition size = PlaceOnOwner(GTK_WINDOW(dialog), parent, take_size);
  g_object_unref(parent);
  GtkWidget* chooser = take_size ? ChooserOf(dialog) : nullptr;
  if (!chooser || g_signal_lookup("default-size-changed", G_OBJECT_TYPE(chooser)) == 0) return;
  g_object_set_data(G_OBJECT(dialog), "suite-width", GINT_TO_POINTER(size.width));
  g_object_set_data(G_OBJECT(dialog), "suite-height", GINT_TO_POINTER(size.height));
  g_signal_connect_after(chooser, "default-size-changed", G_CALLBACK(+[](GtkWidget*, gpointer d) {
    gtk_window_resize(GTK_WINDOW(d), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(d), "suite-width")),
                      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(d), "suite-height")));
  }), dialog);
}

// Runs the dialog until it is answered or a quit signal comes; meanwhile the
// owner's window is shown again where the dialog (or anything) uncovers it.
gint RunUntilAnswerOrQuit(GtkDialog* dialog, const Owner& owner) {
  if (owner.await_buttons_up) owner.await_buttons_up();
  struct Watch {
    GtkDialog* dialog;
    const Owner* owner;
  } watch{dialog, &owner};
  const guint source = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<Watch*>(data);
        if (QuitSignalCame()) gtk_dialog_response(w->dialog, GTK_RESPONSE_CANCEL);
        if (w->owner->repaint) w->owner->repaint(false);
        return G_SOURCE_CONTINUE;
      },
      &watch);
  const gint response = gtk_dialog_run(dialog);
  g_source_remove(source);
  return response;
}

// Lets GTK finish hiding a closed dialog before control returns, then shows
// the owner's whole picture again over where the dialog was.
void Drain(const Owner& owner) {
  while (gtk_events_pending()) gtk_main_iteration();
  gdk_display_sync(gdk_display_get_default());  // the dialog is off the screen now
  if (owner.repaint) owner.repaint(true);
}

// "bin" -> "*.[bB][iI][nN]": a glob that matches the extension in any case.
std::string AnyCasePattern(const std::string& ext) {
  if (ext == "*") return "*";
  std::string p = "*.";
  for (char c : ext) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      p += '[';
      p += static_cast<char>(std::tolower(u));
      p += static_cast<char>(std::toupper(u));
      p += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?') {
      p += '[';
      p += c;
      p += ']';
    } else {
      p += c;
    }
  }
  return p;
}

std::string Run(const Owner& owner, bool save, const std::string& title,
                const std::string& filters, const std::string& initial_path) {
  if (QuitSignalCame() || !Started()) return "";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 760, 520);
  TieToOwner(dialog, owner, true);
  DropKeysForUnrealizedFocus(dialog);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const FileFilter& f : ParseFilters(filters)) {
    GtkFileFilter* g = gtk_file_filter_new();
    gtk_file_filter_set_name(g, f.description.c_str());
    for (const std::string& e : f.extensions) gtk_file_filter_add_pattern(g, AnyCasePattern(e).c_str());
    gtk_file_chooser_add_filter(chooser, g);  // the chooser takes the reference
  }
  if (!initial_path.empty()) {
    if (g_file_test(initial_path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, initial_path.c_str());
    } else if (save) {
      gchar* dir = g_path_get_dirname(initial_path.c_str());
      gchar* base = g_path_get_basename(initial_path.c_str());
      if (g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(dir);
      g_free(base);
    } else {
      gtk_file_chooser_set_filename(chooser, initial_path.c_str());
    }
  }
  std::string result;
  if (RunUntilAnswerOrQuit(GTK_DIALOG(dialog), owner) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      result = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  Drain(owner);
  return result;
}

}  // namespace

bool GtkDialogs::Available() { return Started(); }

std::string GtkDialogs::OpenFile(const std::string& title, const std::string& filters,
                                 const std::string& initial_path) {
  return Run(owner_, false, title, filters, initial_path);
}

std::string GtkDialogs::SaveFile(const std::string& title, const std::string& filters,
                                 const std::string& initial_path) {
  return Run(owner_, true, title, filters, initial_path);
}

void GtkDialogs::Message(const std::string& text, const std::string& caption) {
  if (QuitSignalCame() || !Started()) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return;
  }
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                          GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  TieToOwner(box, owner_, false);
  RunUntilAnswerOrQuit(GTK_DIALOG(box), owner_);
  gtk_widget_destroy(box);
  Drain(owner_);
}

}  // namespace platform::gtk
