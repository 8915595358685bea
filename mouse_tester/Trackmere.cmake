# Trackmere.exe: the mouse tester's window on the measurement core.
add_executable(Trackmere WIN32
  trackmere_main_win.cpp
  mouse_test_dialog_win.cpp
  about_dialog_win.cpp
  direct_input_win.cpp
  ${PROJECT_SOURCE_DIR}/resources/trackmere.rc)
target_include_directories(Trackmere PRIVATE ${PROJECT_SOURCE_DIR}/resources)
target_link_libraries(Trackmere PRIVATE mouse_tester_core report_rate_win dialogkit dinput8 dxguid comctl32 user32 gdi32)
# The command line (CommandLineToArgvW).
target_link_libraries(Trackmere PRIVATE shell32)
project_warnings(Trackmere)
