#!/usr/bin/env bash
# Opens every dialog of glyphora once under its own Xvfb (the welcome box,
# New Project, the save and open dialogs with their file errors, Create ASM
# with no project) and fails on any wx assertion.
# Exits 77 (skipped) when Xvfb or xdotool is missing.
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh" || exit 1
own_xvfb "$@"
source "$(dirname "$0")/../../scripts/testlib/forms_dialogs.sh"
every_forms_dialog "$1" '^Glyphora$' 3 2 4 5
echo "every glyphora dialog opened"
