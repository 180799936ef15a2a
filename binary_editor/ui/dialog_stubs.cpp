// Stand-ins for dialogs that are not built yet: none are left; every hook of
// dialog_hooks.h is implemented under ui/dialogs/.
#include "binary_editor/ui/dialog_hooks.h"
