# suite_tests(NAME LIBS...): one GoogleTest executable from a folder's tests/*.cpp.
function(suite_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # The test code itself at -Og in the optimised builds (the code under test
  # keeps -O2): a third less to compile, and the tests hardly run slower.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
  # Each test is a process of its own: malloc keeps freed memory instead of
  # giving it back at once, which a fresh process pays for in page faults.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
    ENVIRONMENT "GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=33554432")
endfunction()

# suite_window_tests(PREFIX SCRIPT [TIMEOUT seconds] [ARGS arg...] [ENVIRONMENT VAR=value...]):
# the window tests of a Python script run by dravent_gui.py's runner, one CTest test per
# test function and screen size (from `SCRIPT --list`), named PREFIX.FUNCTION
# (PREFIX.FUNCTION.WxH where a function runs on more than one screen). Each
# runs on an X server of its own, so they run side by side. The list is taken
# again whenever the script changes; a script that cannot list its tests is
# registered whole as PREFIX.
function(suite_window_tests prefix script)
  cmake_parse_arguments(W "" "TIMEOUT" "ARGS;ENVIRONMENT" ${ARGN})
  if(NOT W_TIMEOUT)
    set(W_TIMEOUT 300)
  endif()
  if(NOT Python3_EXECUTABLE)
    find_package(Python3 COMPONENTS Interpreter REQUIRED)
  endif()
  # The interpreter itself, not a wrapper script in front of it (a version
  # manager's shim costs more than half a second at every start).
  if(NOT SUITE_PYTHON)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                    OUTPUT_VARIABLE python OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${python}")
      set(python ${Python3_EXECUTABLE})
    endif()
    set(SUITE_PYTHON ${python} CACHE FILEPATH "Python interpreter of the window tests")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  execute_process(COMMAND ${SUITE_PYTHON} ${script} --list
                  OUTPUT_VARIABLE listing RESULT_VARIABLE listed ERROR_QUIET)
  string(REGEX MATCHALL "[0-9]+x[0-9]+ [A-Za-z_0-9]+" entries "${listing}")
  if(NOT listed EQUAL 0 OR NOT entries)
    add_test(NAME ${prefix} COMMAND ${SUITE_PYTHON} ${script} ${W_ARGS})
    set_tests_properties(${prefix} PROPERTIES COST 1000)
    set(tests ${prefix})
  else()
    set(names)
    foreach(entry ${entries})
      string(REPLACE " " ";" entry "${entry}")
      list(GET entry 1 name)
      list(APPEND names ${name})
    endforeach()
    set(tests)
    foreach(entry ${entries})
      string(REPLACE " " ";" entry "${entry}")
      list(GET entry 0 size)
      list(GET entry 1 name)
      set(screens ${names})
      list(FILTER screens INCLUDE REGEX "^${name}$")
      list(LENGTH screens screens)
      set(test ${prefix}.${name})
      if(screens GREATER 1)
        set(test ${prefix}.${name}.${size})
      endif()
      add_test(NAME ${test} COMMAND ${SUITE_PYTHON} ${script} ${W_ARGS} --screen=${size} ${name})
      list(APPEND tests ${test})
    endforeach()
    # Long tests first: a window test mostly waits, the short ones fill in.
    set_tests_properties(${tests} PROPERTIES COST 100)
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${W_TIMEOUT} SKIP_RETURN_CODE 77 LABELS window)
  if(W_ENVIRONMENT)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT "${W_ENVIRONMENT}")
  endif()
endfunction()
