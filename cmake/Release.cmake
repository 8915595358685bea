# What makes the two programs a release: the version resource and the manifest
# of each, filled from the versions in the top CMakeLists.txt, and the package
# target. Included after the programs' folders, so it can add to their targets.

# Generates <build>/generated/<target>/version_info.h and <name>.manifest, and
# compiles resources/version_info.rc into the target with them. The program's
# own .rc names its manifest "<name>.manifest"; windres finds the generated one
# through the include path (the template in resources/ ends in .in).
function(add_version_info target)
  cmake_parse_arguments(PARSE_ARGV 1 VI
    "" "VERSION;MANIFEST;COMPANY;PRODUCT;DESCRIPTION;COPYRIGHT;LANGUAGE;SUBLANGUAGE;LANGID" "")
  if(NOT TARGET ${target})
    return()
  endif()
  set(VI_TARGET ${target})
  string(REPLACE "." "," VI_VERSION_COMMAS "${VI_VERSION}")
  # Block name of the strings: language id and code page 1200 (UTF-16), in hex.
  math(EXPR langid "${VI_LANGID}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${langid}" 2 -1 langid)
  string(LENGTH "${langid}" length)
  while(length LESS 4)
    string(PREPEND langid "0")
    string(LENGTH "${langid}" length)
  endwhile()
  string(TOLOWER "${langid}04b0" VI_BLOCK)

  set(dir ${CMAKE_BINARY_DIR}/generated/${target})
  configure_file(${PROJECT_SOURCE_DIR}/resources/version_info.h.in ${dir}/version_info.h @ONLY)
  set(VERSION ${VI_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/resources/${VI_MANIFEST}.in ${dir}/${VI_MANIFEST} @ONLY)

  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/resources/version_info.rc)
  target_include_directories(${target} BEFORE PRIVATE ${dir})
  # windres reports no dependencies: name the generated files.
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.rc$")
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
    ${dir}/version_info.h ${dir}/${VI_MANIFEST})
endfunction()

# Names as the About boxes show them.
add_version_info(Taplore
  VERSION ${TAPLORE_VERSION} MANIFEST taplore.manifest
  COMPANY "Brannoc" PRODUCT "Ostrel Taplore" DESCRIPTION "Taplore keyboard tester"
  COPYRIGHT "Copyright (C) 2010 Brannoc"
  LANGUAGE LANG_CHINESE SUBLANGUAGE SUBLANG_CHINESE_SIMPLIFIED LANGID 0x0804)
add_version_info(Trackmere
  VERSION ${TRACKMERE_VERSION} MANIFEST trackmere.manifest
  COMPANY "Lumivex" PRODUCT "Trackmere" DESCRIPTION "Trackmere mouse tester"
  COPYRIGHT "Copyright (C) Lumivex"
  LANGUAGE LANG_ENGLISH SUBLANGUAGE SUBLANG_ENGLISH_US LANGID 0x0409)

# The release package (32-bit build only): Taplore-Trackmere-<project
# version>-win32.zip in the build folder, made by scripts/package.py.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND TARGET Taplore AND TARGET Trackmere)
  find_program(PYTHON3 python3 REQUIRED)
  add_custom_target(package
    COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/package.py
            --version ${PROJECT_VERSION} --out ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:Taplore> $<TARGET_FILE:Trackmere>
    DEPENDS Taplore Trackmere ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/taplore.md
            ${PROJECT_SOURCE_DIR}/docs/trackmere.md ${PROJECT_SOURCE_DIR}/docs/bench.md ${PROJECT_SOURCE_DIR}/docs/formats.md
    COMMENT "Packing Taplore-Trackmere-${PROJECT_VERSION}-win32.zip"
    VERBATIM)
endif()
