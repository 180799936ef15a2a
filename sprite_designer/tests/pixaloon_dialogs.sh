#!/usr/bin/env bash
# Opens every dialog of pixaloon once under its own Xvfb (the welcome box,
# New Project, the open and save dialogs with their file errors, Create
# Binary with no project) and fails on any wx assertion.
# Exits 77 (skipped) when Xvfb or xdotool is missing.
source "$(dirname "$0")/../../scripts/testlib/xvfb.sh" || exit 1
own_xvfb "$@"
source "$(dirname "$0")/../../scripts/testlib/forms_dialogs.sh"
every_forms_dialog "$1" '^pixaloon$' 2 3 4 5
echo "every pixaloon dialog opened"
