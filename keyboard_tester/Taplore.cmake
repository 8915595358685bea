# Taplore.exe: the keyboard tester's Win32 layer around the portable core.
file(GLOB TAPLORE_WIN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_win.cpp)
set(TAPLORE_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
set(TAPLORE_RC ${TAPLORE_RESOURCES}/taplore.rc)

# The resource compiler does not report the files a script pulls in.
file(GLOB_RECURSE TAPLORE_ASSETS CONFIGURE_DEPENDS
     ${TAPLORE_RESOURCES}/taplore/*.bmp ${TAPLORE_RESOURCES}/taplore/*.wav ${TAPLORE_RESOURCES}/taplore/*.ico)
set_source_files_properties(${TAPLORE_RC} PROPERTIES OBJECT_DEPENDS
  "${TAPLORE_ASSETS};${TAPLORE_RESOURCES}/taplore_resource.h")

add_executable(Taplore WIN32 ${TAPLORE_WIN_SOURCES} ${TAPLORE_RC})
target_include_directories(Taplore PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${TAPLORE_RESOURCES})
target_link_libraries(Taplore PRIVATE keyboard_tester_core key_timing_win dialogkit comctl32 winmm wtsapi32 gdi32 user32)
target_link_options(Taplore PRIVATE -municode)
target_compile_definitions(Taplore PRIVATE TAPLORE_VERSION_TEXT="${TAPLORE_VERSION}")
set_target_properties(Taplore PROPERTIES OUTPUT_NAME Taplore)
if(BUILD_BENCH_COUNTERS)
  target_compile_definitions(Taplore PRIVATE BUILD_BENCH_COUNTERS)
endif()
project_warnings(Taplore)
