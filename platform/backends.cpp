/*
 * Keeps one table of backend pointers, which the accessors dereference. It starts out on built-in
 * fakes, and Use refills every entry, so no accessor meets a null pointer.
 */
#include "platform/backends.h"

#include "platform/fake/backends.h"

namespace platform {

namespace {
fake::FakeBackends& Builtin() {
  static fake::FakeBackends b;
  return b;
}
Backends& Current() {
  static Backends current{&Builtin().display, &Builtin().input, &Builtin().audio,
                          &Builtin().dialogs, &Builtin().clock};
  return current;
}
}  // namespace

// The pointers are stored, not owned: an installed object must outlive its use through the
// accessors.
void Use(const Backends& b) {
  Backends& c = Current();
  c.display = b.display ? b.display : &Builtin().display;
  c.input = b.input ? b.input : &Builtin().input;
  c.audio = b.audio ? b.audio : &Builtin().audio;
  c.dialogs = b.dialogs ? b.dialogs : &Builtin().dialogs;
  c.clock = b.clock ? b.clock : &Builtin().clock;
}

Display& display() { return *Current().display; }
Input& input() { return *Current().input; }
Audio& audio() { return *Current().audio; }
Dialogs& dialogs() { return *Current().dialogs; }
Clock& timing() { return *Current().clock; }

}  // namespace platform
