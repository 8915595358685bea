# Core speed benchmarks (native preset, Google Benchmark): one key event through
# the dispatch core and the painter, one mouse sample through the measurements,
# each against a host that does nothing.
set(CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keyboard_core_bench.cpp)
set(CORE_BENCH_LIBS keyboard_tester_core keymap)
if(TARGET mouse_tester_core AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/mouse_core_bench.cpp)
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mouse_core_bench.cpp)
  list(APPEND CORE_BENCH_LIBS mouse_tester_core)
endif()
if(TARGET keyboard_tester_core)
  add_executable(core_benchmarks ${CORE_BENCH_SOURCES})
  target_link_libraries(core_benchmarks PRIVATE ${CORE_BENCH_LIBS} benchmark::benchmark_main)
  # Benchmarks measure optimised code even in the Debug preset.
  target_compile_options(core_benchmarks PRIVATE -O2)
  set_source_files_properties(${CORE_BENCH_SOURCES} PROPERTIES COMPILE_OPTIONS -O2)
  project_warnings(core_benchmarks)
endif()
