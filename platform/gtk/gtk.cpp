// File dialogs and message boxes on GTK3. GTK is started on first use; when
// it cannot open a display, dialogs answer "" and messages go to stderr.
// A quit signal (SIGINT, SIGTERM) closes an open dialog as cancelled, and
// once one has come no dialog opens, so the program ends as at any other time.
#include "platform/gtk.h"

#include <gtk/gtk.h>

#include "platform/input.h"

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

// Runs the dialog until it is answered or a quit signal comes.
gint RunUntilAnswerOrQuit(GtkDialog* dialog) {
  const guint watch = g_timeout_add(
      50,
      [](gpointer d) -> gboolean {
        if (QuitSignalCame()) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
        return G_SOURCE_CONTINUE;
      },
      dialog);
  const gint response = gtk_dialog_run(dialog);
  g_source_remove(watch);
  return response;
}

// Lets GTK finish hiding a closed dialog before control returns.
void Drain() {
  while (gtk_events_pending()) gtk_main_iteration();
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

std::string Run(bool save, const std::string& title, const std::string& filters,
                const std::string& initial_path) {
  if (QuitSignalCame() || !Started()) return "";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 760, 520);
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
  if (RunUntilAnswerOrQuit(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      result = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(dialog);
  Drain();
  return result;
}

}  // namespace

bool GtkDialogs::Available() { return Started(); }

std::string GtkDialogs::OpenFile(const std::string& title, const std::string& filters,
                                 const std::string& initial_path) {
  return Run(false, title, filters, initial_path);
}

std::string GtkDialogs::SaveFile(const std::string& title, const std::string& filters,
                                 const std::string& initial_path) {
  return Run(true, title, filters, initial_path);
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
  RunUntilAnswerOrQuit(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  Drain();
}

}  // namespace platform::gtk
