# Included by shell/CMakeLists.txt once morva_shell exists: the assets built
# into the shell, the morva program itself and the test that runs it.

# The boot character file "morvarom.bin", compiled into morva_shell.
if(EXISTS ${PROJECT_SOURCE_DIR}/assets/charset/charset.cmake)
  include(${PROJECT_SOURCE_DIR}/assets/charset/charset.cmake)
endif()

target_link_libraries(morva_shell PUBLIC platform_core)

add_executable(morva ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(morva PRIVATE morva_shell platform_sdl platform_gtk)
set_target_properties(morva PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# Files carried inside the program ("buttons.png", "thumbs.png", "panelfont.bin",
# "roms/...", "morva commands.txt"), named by their path below assets/morva.
# They live in the shell library, so its tests find them too; the library
# registers them explicitly, which keeps them linked in.
file(GLOB_RECURSE morva_embedded_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/morva/*)
if(morva_embedded_files AND COMMAND suite_embed)
  suite_embed(morva_shell morva_files BASE ${PROJECT_SOURCE_DIR}/assets/morva
              FILES ${morva_embedded_files})
endif()

# The committed assets match what assets/morva_src/make_assets.py makes.
# (Only in the optimised build: the sanitizer build would run the same.)
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND AND NOT SUITE_SANITIZE)
  add_test(NAME library_assets_up_to_date
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/assets/morva_src/make_assets.py --check)
endif()

# The real program under Xvfb: starts on the library grid, a click on a
# title card (xdotool) starts that entry. Skipped without Xvfb or xdotool.
add_test(NAME library_morva_click
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/library_morva_click.sh $<TARGET_FILE:morva>
                 ${PROJECT_SOURCE_DIR}/assets/morva/roms)
set_tests_properties(library_morva_click PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS window)

# The real program under SDL's offscreen video and dummy audio drivers: runs a
# small ROM, is stopped by SIGTERM, and must leave bin/savestate.sna and
# bin/cfg.txt behind; a second start resumes from them.
add_test(NAME spine_morva_program
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/spine_morva_program.sh $<TARGET_FILE:morva>)
set_tests_properties(spine_morva_program PROPERTIES TIMEOUT 120)

# The real program under Xvfb, ended by SIGTERM while a dialog is open.
add_test(NAME morva_dialog_signal
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/morva_dialog_signal.sh $<TARGET_FILE:morva>)
set_tests_properties(morva_dialog_signal PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS window)

# The real program installed in a folder it cannot write: its state goes to
# the user's state folder and the next start resumes it.
add_test(NAME morva_read_only_install
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/read_only_install.sh morva $<TARGET_FILE:morva>)
set_tests_properties(morva_read_only_install PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)

# The real program on an 800x600 screen under openbox: its dialogs are
# transient for its window, and the window shows no stale dialog pixels.
add_test(NAME morva_dialog_owner
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/morva_dialog_owner.sh $<TARGET_FILE:morva>)
set_tests_properties(morva_dialog_owner PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS window)

# The real program under openbox on a small and a large screen: F9 round
# trips bring the window back where it was, and F9 out of "-full" gives the
# window start-up gives that screen (mode 6 and mode 8), wholly on it.
foreach(screen 800x600:576x491 1280x1024:720x651)
  string(REPLACE ":" ";" parts ${screen})
  list(GET parts 0 size)
  list(GET parts 1 window)
  add_test(NAME morva_full_screen_window_${size}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/full_screen_window.sh morva
                   $<TARGET_FILE:morva> ${size} ${window})
  set_tests_properties(morva_full_screen_window_${size} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77
                                                           LABELS window)
endforeach()
