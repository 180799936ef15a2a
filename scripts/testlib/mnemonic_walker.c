/* A GTK module for the window tests: loaded into a program through
 * GTK_MODULES, it walks every dialog the program shows and presses each
 * mnemonic there, from each text box of the dialog in turn (a text box that
 * eats Alt keys would hide the mnemonic from the user).
 *
 * - A label that stands alone names the nearest control a user sees it
 *   naming: just right of it on its line, or just below it. Its mnemonic
 *   must move the focus there.
 * - A check box or option button must take the focus or change its state;
 *   the walker puts the state back afterwards.
 * Push buttons are left alone: pressing them would close the dialog.
 *
 * Each press is Alt and the letter through the X server's test extension,
 * as a keyboard sends them; the walker waits until the focus or the state
 * changes (at most 3 s) or the dialog goes. Lines go to the file named by
 * MNEMONIC_REPORT:
 *   DIALOG title                      labels of this dialog are walked
 *   OK title|mnemonic text|what took it
 *   FAIL title|mnemonic text|what happened
 *   DONE title
 *   IDLE                              answers the file MNEMONIC_REPORT.ask:
 *                                     nothing was left to walk for 150 ms
 * Labels that show later (another tab, an enabled part) are walked when
 * they show; all are walked again when the dialog shows again. */
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <stdio.h>

typedef struct {
  GtkWidget* widget;  /* the label, or the check box or option button */
  GtkWidget* label;   /* the label with the mnemonic */
  GdkRectangle box;   /* the label's, in the dialog's coordinates */
  char* text;         /* kept: a press may destroy the label */
} Item;

typedef struct {
  GtkWidget* widget;
  GdkRectangle box;
} Control;

typedef struct {
  GtkWindow* dialog;
  char* title;
  GPtrArray* items;    /* Item* */
  GPtrArray* controls; /* Control*, widgets that take the focus */
  GPtrArray* starts;   /* GtkWidget*, where presses start from */
  guint item, start;   /* the next press */
  /* the press under way */
  gint64 pressed_at;
  GtkWidget* expected;
  GtkWidget* before;  /* focus before */
  GtkWidget* was_active; /* toggles: the button of its group that was on */
  gboolean toggle_state;
  guint quiet_ticks; /* ticks the dialog's size stood still */
  int last_width, last_height;
} Walk;

static FILE* report;
static char* ask;        /* MNEMONIC_REPORT.ask: the test asks whether the walker is idle */
static guint idle_ticks; /* ticks with nothing left to walk while asked */
static GHashTable* walked; /* GtkWindow* shown -> set of its mnemonic labels walked */
static Walk* current;

static void Line(const char* kind, const char* title, const char* text, const char* what) {
  if (!report) return;
  if (text)
    fprintf(report, "%s %s|%s|%s\n", kind, title, text, what);
  else
    fprintf(report, "%s %s\n", kind, title);
  fflush(report);
}

static gboolean Shown(GtkWidget* w) {
  return gtk_widget_get_mapped(w) && gtk_widget_is_visible(w) && gtk_widget_is_sensitive(w);
}

static gboolean Inside(GtkWidget* w, GtkWidget* outer) {
  for (; w; w = gtk_widget_get_parent(w))
    if (w == outer) return TRUE;
  return FALSE;
}

static GtkWidget* Ancestor(GtkWidget* w, GType type) {
  for (GtkWidget* p = gtk_widget_get_parent(w); p; p = gtk_widget_get_parent(p))
    if (G_TYPE_CHECK_INSTANCE_TYPE(p, type)) return p;
  return NULL;
}

static gboolean Box(GtkWidget* w, GtkWidget* top, GdkRectangle* box) {
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(w, top, 0, 0, &x, &y)) return FALSE;
  *box = (GdkRectangle){x, y, a.width, a.height};
  return a.width > 1 && a.height > 1;
}

/* A label with a mnemonic that is shown; *owner gets what it belongs to: the
 * label itself when it stands alone, its check box or option button, or
 * NULL for a push button's, a menu's or a tab's own text. */
static gboolean Mnemonic(GtkWidget* w, GtkWidget** owner) {
  if (!GTK_IS_LABEL(w) || !Shown(w) || !gtk_label_get_use_underline(GTK_LABEL(w)) ||
      gtk_label_get_mnemonic_keyval(GTK_LABEL(w)) == GDK_KEY_VoidSymbol)
    return FALSE;
  GtkWidget* button = Ancestor(w, GTK_TYPE_BUTTON);
  if (button)
    *owner = GTK_IS_CHECK_BUTTON(button) ? button : NULL;
  else if (Ancestor(w, GTK_TYPE_MENU_ITEM) || GTK_IS_NOTEBOOK(gtk_widget_get_parent(w)))
    *owner = NULL;
  else
    *owner = w;
  return TRUE;
}

/* True when the window shows a mnemonic that was not walked yet. */
static gboolean Unwalked(GtkWidget* w, GHashTable* done) {
  if (!gtk_widget_get_visible(w)) return FALSE;
  GtkWidget* owner;
  if (Mnemonic(w, &owner) && owner && !g_hash_table_contains(done, w)) return TRUE;
  gboolean found = FALSE;
  if (GTK_IS_CONTAINER(w)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* c = children; c && !found; c = c->next) found = Unwalked(GTK_WIDGET(c->data), done);
    g_list_free(children);
  }
  return found;
}

static void Collect(GtkWidget* w, GtkWidget* top, Walk* walk, GHashTable* done) {
  if (!gtk_widget_get_visible(w)) return;
  GdkRectangle box;
  GtkWidget* owner;
  if (Mnemonic(w, &owner) && owner && !g_hash_table_contains(done, w) && Box(w, top, &box)) {
    g_hash_table_add(done, w);
    Item* item = g_new0(Item, 1);
    item->widget = owner;
    item->label = w;
    item->box = box;
    item->text = g_strdup(gtk_label_get_label(GTK_LABEL(w)));
    g_ptr_array_add(walk->items, item);
  }
  /* A drop-down list counts as one control, whatever part of it takes the focus. */
  const gboolean list = GTK_IS_COMBO_BOX(w) && !gtk_combo_box_get_has_entry(GTK_COMBO_BOX(w));
  if (!GTK_IS_LABEL(w) && (gtk_widget_get_can_focus(w) || list) && Shown(w) && Box(w, top, &box)) {
    Control* c = g_new0(Control, 1);
    c->widget = w;
    c->box = box;
    g_ptr_array_add(walk->controls, c);
    if (GTK_IS_ENTRY(w) || GTK_IS_TEXT_VIEW(w)) g_ptr_array_add(walk->starts, w);
  }
  if (GTK_IS_CONTAINER(w) && !list) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* c = children; c; c = c->next) Collect(GTK_WIDGET(c->data), top, walk, done);
    g_list_free(children);
  }
}

/* The control a label names: the nearest one whose left edge lies right of
 * the label on its line (overlapping at least half the height of the lower
 * of the two; a column of labels may stand well apart from the column of
 * their controls), or the nearest whose top edge lies just below it and
 * which starts under it, when that one is less than half as far. */
static GtkWidget* Named(Walk* walk, const GdkRectangle* l) {
  GtkWidget* beside = NULL;
  GtkWidget* below = NULL;
  int beside_distance = 1 << 30, below_distance = 1 << 30;
  for (guint i = 0; i < walk->controls->len; ++i) {
    const Control* c = g_ptr_array_index(walk->controls, i);
    const GdkRectangle* r = &c->box;
    const int overlap = MIN(l->y + l->height, r->y + r->height) - MAX(l->y, r->y);
    const int right = r->x - (l->x + l->width), down = r->y - (l->y + l->height);
    if (right >= -2 && right <= 200 && 2 * overlap >= MIN(l->height, r->height) && right < beside_distance) {
      beside_distance = right;
      beside = c->widget;
    }
    if (down >= -2 && down <= 24 && r->x <= l->x + l->width && r->x + r->width > l->x && r->x >= l->x - 24 &&
        down < below_distance) {
      below_distance = down;
      below = c->widget;
    }
  }
  /* A control on the label's line goes first unless one below lies much nearer. */
  if (beside && (!below || beside_distance <= 2 * below_distance)) return beside;
  return below;
}

static char* Describe(GtkWidget* w) {
  if (!w) return g_strdup("nothing");
  const char* text = "";
  if (GTK_IS_ENTRY(w))
    text = gtk_entry_get_text(GTK_ENTRY(w));
  else if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)))
    text = gtk_button_get_label(GTK_BUTTON(w));
  GdkRectangle box = {0, 0, 0, 0};
  Box(w, gtk_widget_get_toplevel(w), &box);
  return g_strdup_printf("%s \"%.30s\" at %d,%d %dx%d", G_OBJECT_TYPE_NAME(w), text, box.x, box.y, box.width,
                         box.height);
}

static gboolean Alive(GtkWindow* dialog) {
  GList* tops = gtk_window_list_toplevels();
  const gboolean alive = g_list_find(tops, dialog) != NULL && gtk_widget_get_mapped(GTK_WIDGET(dialog));
  g_list_free(tops);
  return alive;
}

static void Press(GtkWindow* dialog, guint keyval) {
  Display* x = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(GTK_WIDGET(dialog)));
  const KeyCode alt = XKeysymToKeycode(x, XK_Alt_L);
  const KeyCode key = XKeysymToKeycode(x, keyval);
  XTestFakeKeyEvent(x, alt, True, CurrentTime);
  XTestFakeKeyEvent(x, key, True, CurrentTime);
  XTestFakeKeyEvent(x, key, False, CurrentTime);
  XTestFakeKeyEvent(x, alt, False, CurrentTime);
  XFlush(x);
}

static GtkWidget* ActiveOfGroup(GtkWidget* button) {
  if (!GTK_IS_RADIO_BUTTON(button))
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) ? button : NULL;
  for (GSList* g = gtk_radio_button_get_group(GTK_RADIO_BUTTON(button)); g; g = g->next)
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(g->data))) return GTK_WIDGET(g->data);
  return NULL;
}

static void FreeItem(gpointer p) {
  g_free(((Item*)p)->text);
  g_free(p);
}

static void EndWalk(Walk* walk) {
  Line("DONE", walk->title, NULL, NULL);
  g_ptr_array_free(walk->items, TRUE);
  g_ptr_array_free(walk->controls, TRUE);
  g_ptr_array_free(walk->starts, TRUE);
  g_free(walk->title);
  g_free(walk);
  current = NULL;
}

/* Judges the press under way; FALSE while it is still to be waited for. */
static gboolean Judge(Walk* walk) {
  Item* item = g_ptr_array_index(walk->items, walk->item);
  if (!Alive(walk->dialog)) {
    Line("FAIL", walk->title, item->text, "the dialog closed");
    return TRUE;
  }
  GtkWidget* focus = gtk_window_get_focus(walk->dialog);
  const gboolean toggle = item->widget != item->label;
  const gboolean focused = focus && focus != walk->before &&
                           (Inside(focus, walk->expected) || Inside(walk->expected, focus));
  const gboolean switched = toggle && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(item->widget)) !=
                                          walk->toggle_state;
  const gboolean moved = focus != walk->before || switched;
  if (!moved && g_get_monotonic_time() - walk->pressed_at < 3 * G_USEC_PER_SEC) return FALSE;
  char* start = Describe(walk->before);
  char* got = Describe(focus);
  char* want = Describe(walk->expected);
  char* what;
  if (focused || switched) {
    what = g_strdup_printf("%s, from %s", switched ? "switched it" : got, start);
    Line("OK", walk->title, item->text, what);
  } else {
    what = g_strdup_printf("from %s the focus went to %s, not to %s (the label at %d,%d %dx%d)", start, got,
                           want, item->box.x, item->box.y, item->box.width, item->box.height);
    Line("FAIL", walk->title, item->text, what);
  }
  g_free(what);
  g_free(start);
  g_free(got);
  g_free(want);
  /* The state as it was. */
  if (toggle && walk->was_active)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(walk->was_active), TRUE);
  else if (toggle)
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(item->widget), FALSE);
  return TRUE;
}

/* The starts of one item: every text box outside the control it names, or
 * else one other control. */
static GPtrArray* Starts(Walk* walk, GtkWidget* expected) {
  GPtrArray* starts = g_ptr_array_new();
  for (guint i = 0; i < walk->starts->len; ++i) {
    GtkWidget* s = g_ptr_array_index(walk->starts, i);
    if (!Inside(s, expected) && !Inside(expected, s)) g_ptr_array_add(starts, s);
  }
  for (guint i = 0; i < walk->controls->len && !starts->len; ++i) {
    GtkWidget* c = ((Control*)g_ptr_array_index(walk->controls, i))->widget;
    if (!Inside(c, expected) && !Inside(expected, c)) g_ptr_array_add(starts, c);
  }
  return starts;
}

/* One step: judge the press under way, then make the next. */
static void Step(Walk* walk) {
  if (walk->pressed_at) {
    if (!Judge(walk)) return;
    walk->pressed_at = 0;
    if (!Alive(walk->dialog)) {
      EndWalk(walk);
      return;
    }
    ++walk->start;
  }
  for (; walk->item < walk->items->len; ++walk->item, walk->start = 0) {
    Item* item = g_ptr_array_index(walk->items, walk->item);
    const gboolean toggle = item->widget != item->label;
    walk->expected = toggle ? item->widget : Named(walk, &item->box);
    if (!walk->expected) {
      Line("FAIL", walk->title, item->text, "names no control beside or below it");
      continue;
    }
    if (!Shown(item->widget)) continue;  /* an earlier press hid it */
    GPtrArray* starts = Starts(walk, walk->expected);
    const gboolean more = walk->start < starts->len;
    GtkWidget* start = more ? g_ptr_array_index(starts, walk->start) : NULL;
    g_ptr_array_free(starts, TRUE);
    if (!more) continue;
    if (toggle) {
      /* An option button that is on is switched off first (another of its
       * group on), so that the press shows. */
      walk->was_active = ActiveOfGroup(item->widget);
      if (walk->was_active == item->widget && GTK_IS_RADIO_BUTTON(item->widget)) {
        for (GSList* g = gtk_radio_button_get_group(GTK_RADIO_BUTTON(item->widget)); g; g = g->next)
          if (g->data != item->widget && Shown(GTK_WIDGET(g->data))) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(g->data), TRUE);
            break;
          }
      }
      walk->toggle_state = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(item->widget));
    }
    gtk_widget_grab_focus(start);
    walk->before = gtk_window_get_focus(walk->dialog);
    Press(walk->dialog, gdk_keyval_to_lower(gtk_label_get_mnemonic_keyval(GTK_LABEL(item->label))));
    walk->pressed_at = g_get_monotonic_time();
    return;
  }
  EndWalk(walk);
}

static gboolean IsDialog(GtkWindow* w) {
  return gtk_window_get_window_type(w) == GTK_WINDOW_TOPLEVEL &&
         (gtk_window_get_transient_for(w) != NULL ||
          gtk_window_get_type_hint(w) == GDK_WINDOW_TYPE_HINT_DIALOG);
}

static gboolean Tick(gpointer unused) {
  (void)unused;
  if (current && current->pressed_at) {
    Step(current);
    return G_SOURCE_CONTINUE;
  }
  if (current && !Alive(current->dialog)) {
    EndWalk(current);
    return G_SOURCE_CONTINUE;
  }
  if (current && current->quiet_ticks >= 3) {
    /* Keys go to the window that has the keyboard. */
    if (!gtk_window_is_active(current->dialog))
      gtk_window_present(current->dialog);
    else
      Step(current);
    return G_SOURCE_CONTINUE;
  }
  if (current) {
    /* Waits until the dialog's size has stood still for three ticks. */
    const int w = gtk_widget_get_allocated_width(GTK_WIDGET(current->dialog));
    const int h = gtk_widget_get_allocated_height(GTK_WIDGET(current->dialog));
    if (w != current->last_width || h != current->last_height) {
      current->quiet_ticks = 0;
      current->last_width = w;
      current->last_height = h;
    } else if (++current->quiet_ticks == 3) {
      GtkWidget* top = GTK_WIDGET(current->dialog);
      Collect(top, top, current, g_hash_table_lookup(walked, current->dialog));
      Line("DIALOG", current->title, NULL, NULL);
    }
    return G_SOURCE_CONTINUE;
  }
  GList* tops = gtk_window_list_toplevels();
  GHashTableIter it;
  gpointer key;
  g_hash_table_iter_init(&it, walked);
  while (g_hash_table_iter_next(&it, &key, NULL))
    if (!g_list_find(tops, key) || !gtk_widget_get_mapped(GTK_WIDGET(key))) g_hash_table_iter_remove(&it);
  gboolean busy = FALSE;
  for (GList* t = tops; t && !busy; t = t->next) {
    GtkWindow* w = GTK_WINDOW(t->data);
    if (!IsDialog(w) || !gtk_widget_get_mapped(GTK_WIDGET(w))) continue;
    if (!g_hash_table_contains(walked, w))
      g_hash_table_insert(walked, w, g_hash_table_new(g_direct_hash, g_direct_equal));
    if (!Unwalked(GTK_WIDGET(w), g_hash_table_lookup(walked, w))) continue;
    current = g_new0(Walk, 1);
    current->dialog = w;
    current->title = g_strdup(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
    current->items = g_ptr_array_new_with_free_func(FreeItem);
    current->controls = g_ptr_array_new_with_free_func(g_free);
    current->starts = g_ptr_array_new();
    busy = TRUE;
  }
  g_list_free(tops);
  /* Nothing left to walk for three ticks after the test asked: it may go on. */
  if (busy || !g_file_test(ask, G_FILE_TEST_EXISTS))
    idle_ticks = 0;
  else if (++idle_ticks >= 3) {
    Line("IDLE", "", NULL, NULL);
    g_unlink(ask);
    idle_ticks = 0;
  }
  return G_SOURCE_CONTINUE;
}

G_MODULE_EXPORT void gtk_module_init(gint* argc, gchar*** argv) {
  (void)argc;
  (void)argv;
  const char* path = g_getenv("MNEMONIC_REPORT");
  if (!path) return;
  report = fopen(path, "a");
  ask = g_strconcat(path, ".ask", NULL);
  walked = g_hash_table_new_full(g_direct_hash, g_direct_equal, NULL, (GDestroyNotify)g_hash_table_destroy);
  g_timeout_add(50, Tick, NULL);
}
