# The boot character file "morvarom.bin": built from glyphs.txt by make_charset
# at build time, then compiled into morva_shell as a byte array.
set(charset_dir ${CMAKE_CURRENT_LIST_DIR})
set(charset_out ${CMAKE_BINARY_DIR}/assets/charset)
add_executable(make_charset ${charset_dir}/make_charset.cpp)
add_custom_command(
  OUTPUT ${charset_out}/morvarom.bin ${charset_out}/morvarom_data.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${charset_out}
  COMMAND make_charset ${charset_dir}/glyphs.txt ${charset_out}/morvarom.bin
          ${charset_out}/morvarom_data.cpp
  DEPENDS make_charset ${charset_dir}/glyphs.txt
  COMMENT "Building morvarom.bin from glyphs.txt"
  VERBATIM)
target_sources(morva_shell PRIVATE ${charset_out}/morvarom_data.cpp)
set(MORVA_CHARACTER_FILE ${charset_out}/morvarom.bin)
