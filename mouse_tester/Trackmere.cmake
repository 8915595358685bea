# Trackmere.exe: the mouse tester's window on the measurement core.
add_executable(Trackmere WIN32
  trackmere_main_win.cpp
  mouse_test_dialog_win.cpp
  about_dialog_win.cpp
  direct_input_win.cpp
  raw_input_reader_win.cpp
  rate_dialog_win.cpp
  rate_plot_win.cpp
  ${PROJECT_SOURCE_DIR}/resources/trackmere.rc)
target_include_directories(Trackmere PRIVATE ${PROJECT_SOURCE_DIR}/resources)
target_link_libraries(Trackmere PRIVATE mouse_tester_core dialogkit dinput8 dxguid comctl32 user32 gdi32)
# The report-rate window: Save and Open dialogs, the command line.
target_link_libraries(Trackmere PRIVATE comdlg32 shell32)
project_warnings(Trackmere)
