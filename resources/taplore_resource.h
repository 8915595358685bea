// Resource and control ids of Taplore, shared by taplore.rc and the code.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Dialogs
#define IDD_ABOUTBOX 100
#define IDD_TAPLORE_DIALOG 102

// Strings
#define IDS_ABOUTBOX 101
#define IDS_START 102
#define IDS_STOP 103
#define IDS_AUTO_LAYOUT 104
#define IDS_CTRL_SPACE_RESTART 105
#define IDS_SOUND 106
// The Traditional Chinese captions sit 100 above their Simplified ones.
#define IDS_START_TRADITIONAL 202
#define IDS_STOP_TRADITIONAL 203
#define IDS_AUTO_LAYOUT_TRADITIONAL 204
#define IDS_CTRL_SPACE_RESTART_TRADITIONAL 205
#define IDS_SOUND_TRADITIONAL 206

// Icon
#define IDR_MAINFRAME 128

// Picture sheets, one per layout
#define IDB_SHEET_US 1000
#define IDB_SHEET_UK 130
#define IDB_SHEET_KR 131
#define IDB_SHEET_JP 132

// Key sounds (WAVE resources)
#define IDW_KEY_SOUND_FIRST 137
#define IDW_KEY_SOUND_LAST 209

// System menu
#define IDM_ABOUTBOX 0x0010

// Controls of the main window
#define IDC_START 1000
#define IDC_STOP 1001
#define IDC_STATUS 1002
#define IDC_LAYOUT 1005
#define IDC_COUNT 1006
#define IDC_AUTO_LAYOUT 1007
#define IDC_CTRL_SPACE_RESTART 1008
#define IDC_SOUND 1009

// Resource type of the dialog initialisation data
#define RT_DIALOG_INIT 240

// --- Key timing window (a modeless window from the system menu)
#define IDD_KEY_TIMING 110
#define IDM_KEY_TIMING 0x0020
// The system-menu item (one text, like the About item's).
#define IDS_KEY_TIMING_MENU 120
// Captions of the key timing window in Simplified Chinese; the Traditional
// ones sit 100 above, like the main window's, and the English ones 200 above.
#define IDS_TIMING_THRESHOLD 121
#define IDS_TIMING_HELD_NOW 122
#define IDS_TIMING_MOST_HELD 123
#define IDS_TIMING_IGNORED 124
#define IDS_TIMING_COPY 125
#define IDS_TIMING_SAVE 126
#define IDS_TIMING_RESET 127
#define IDS_TIMING_COL_KEY 128
#define IDS_TIMING_COL_PRESSES 129
#define IDS_TIMING_COL_CHATTER 130
#define IDS_TIMING_COL_GAP 131
#define IDS_TIMING_COL_MEDIAN 132
#define IDS_TIMING_COL_LONGEST 133
#define IDS_TIMING_COL_PHANTOM 134
#define IDS_TIMING_HELD 135
#define IDS_TIMING_PROFILE 136
#define IDS_TIMING_PROFILE_FULL 137
#define IDS_TIMING_PROFILE_MEDIA 138
#define IDS_TIMING_PROFILE_TKL 139
#define IDS_TIMING_PROFILE_CUSTOM 140
#define IDS_TIMING_LEARN 141
#define IDS_TIMING_UNIT 142
#define IDS_TIMING_NEXT_UNIT 143
#define IDS_TIMING_TESTED 144
#define IDS_TIMING_LAYOUT 160
#define IDS_TIMING_LAYOUT_FOLLOW 161
// Controls of the key timing window
#define IDC_TIMING_THRESHOLD_LABEL 1100
#define IDC_TIMING_THRESHOLD 1101
#define IDC_TIMING_THRESHOLD_SPIN 1102
#define IDC_TIMING_HELD_NOW_LABEL 1103
#define IDC_TIMING_HELD_NOW 1104
#define IDC_TIMING_MOST_HELD_LABEL 1105
#define IDC_TIMING_MOST_HELD 1106
#define IDC_TIMING_IGNORED_LABEL 1107
#define IDC_TIMING_IGNORED 1108
#define IDC_TIMING_LIST 1109
#define IDC_TIMING_COPY 1110
#define IDC_TIMING_SAVE 1111
#define IDC_TIMING_RESET 1112
#define IDC_TIMING_PROFILE_LABEL 1113
#define IDC_TIMING_PROFILE 1114
#define IDC_TIMING_PROFILE_FILE 1115
#define IDC_TIMING_LEARN 1116
#define IDC_TIMING_TESTED_LABEL 1117
#define IDC_TIMING_TESTED 1118
#define IDC_TIMING_VERDICT 1119
#define IDC_TIMING_REASONS 1120
#define IDC_TIMING_UNIT_LABEL 1121
#define IDC_TIMING_UNIT 1122
#define IDC_TIMING_NEXT_UNIT 1123
#define IDC_TIMING_BENCH_STATUS 1124
#define IDC_TIMING_TESTING_LABEL 1125
#define IDC_TIMING_TESTING 1126
// The unit's layout: Follow keys, US, UK, KR, JP.
#define IDC_TIMING_LAYOUT_LABEL 1140
#define IDC_TIMING_LAYOUT 1141

// --- Keyboard timing window: how the keyboard reports (a modeless window
// from the system menu), and its plots opened large
#define IDD_KEY_RATE 111
#define IDD_KEY_RATE_PLOT 112
#define IDM_KEY_RATE 0x0030
// The system-menu item (one text, like the Key timing item's).
#define IDS_KEY_RATE_MENU 170
#define IDC_KEYRATE_RATE_LABEL 1150
#define IDC_KEYRATE_RATE 1151
#define IDC_KEYRATE_CONFIDENCE_LABEL 1152
#define IDC_KEYRATE_CONFIDENCE 1153
#define IDC_KEYRATE_GAPS 1154
#define IDC_KEYRATE_CHORDS 1155
#define IDC_KEYRATE_GAP_TITLE 1156
#define IDC_KEYRATE_GAP_PLOT 1157
#define IDC_KEYRATE_FIT_LABEL 1158
#define IDC_KEYRATE_FIT_RATE 1159
#define IDC_KEYRATE_FIT_PLOT 1160
#define IDC_KEYRATE_GAP_LARGE 1161
#define IDC_KEYRATE_FIT_LARGE 1162
#define IDC_KEYRATE_SAVE_LOG 1163
#define IDC_KEYRATE_OPEN_LOG 1164
// The large plot's one control
#define IDC_KEYRATE_LARGE_PLOT 1170

// The Station figures window (the same in both tools).
#include "../unit_verdict/station_window_ids.h"
