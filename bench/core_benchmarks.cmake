# Core speed benchmarks (native preset, Google Benchmark): one key event through
# the dispatch core and the painter, one mouse sample through the measurements,
# each against a host that does nothing. The native preset builds the cores for
# debugging, so the benchmark compiles their sources again, optimised (-O2, as
# a release would).
set(CORE_BENCH_SOURCES)
set(CORE_BENCH_INCLUDES)
foreach(core keymap plot_core unit_verdict_core key_rate_core key_timing_core keyboard_tester_core report_rate_core mouse_tester_core)
  if(NOT TARGET ${core})
    continue()
  endif()
  get_target_property(sources ${core} SOURCES)
  get_target_property(dir ${core} SOURCE_DIR)
  foreach(source ${sources})
    if(IS_ABSOLUTE ${source})
      list(APPEND CORE_BENCH_SOURCES ${source})
    else()
      list(APPEND CORE_BENCH_SOURCES ${dir}/${source})
    endif()
  endforeach()
  list(APPEND CORE_BENCH_INCLUDES $<TARGET_PROPERTY:${core},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()

if(TARGET keyboard_tester_core)
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keyboard_core_bench.cpp)
  # Key timing's share of a hook call.
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/key_timing_bench.cpp)
  # The report rate's reading, off the hook.
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/key_rate_bench.cpp)
  # The hook watchdog's share of a hook call.
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/hook_watchdog_bench.cpp)
endif()
if(TARGET mouse_tester_core)
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mouse_core_bench.cpp)
endif()
if(TARGET report_rate_core)
  # The rate analysis against the diagnostics, and the plots' decimation.
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/report_rate_bench.cpp)
  # One raw report through the report-rate analysis.
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/rate_analysis_bench.cpp)
  # Reading a report-rate log back.
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/rate_log_bench.cpp)
endif()
if(TARGET unit_verdict_core)
  # The station figures of a 100,000-row ledger.
  list(APPEND CORE_BENCH_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/station_bench.cpp)
endif()
if(TARGET keyboard_tester_core OR TARGET mouse_tester_core)
  add_executable(core_benchmarks ${CORE_BENCH_SOURCES})
  target_include_directories(core_benchmarks PRIVATE ${CORE_BENCH_INCLUDES})
  target_link_libraries(core_benchmarks PRIVATE benchmark::benchmark_main)
  target_compile_options(core_benchmarks PRIVATE -O2)
  target_compile_definitions(core_benchmarks PRIVATE NDEBUG)
  project_warnings(core_benchmarks)
endif()
