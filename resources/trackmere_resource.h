// Resource and control ids of Trackmere, shared by the resource script, the
// window and the portable measurement core. Plain macros so that the resource
// compiler reads this file too.
#pragma once

// Dialogs, strings, icon and bitmaps
#define IDD_ABOUTBOX            100
#define IDS_ABOUTBOX            101
#define IDD_TRACKMERE_DIALOG    102
#define IDR_MAINFRAME           128
#define IDB_BANNER              130
// Pressed button images (coloured), in the order of the row's cells
#define IDB_PRESSED_L           131
#define IDB_PRESSED_M           132
#define IDB_PRESSED_R           133
#define IDB_PRESSED_4           134
#define IDB_PRESSED_5           135
#define IDB_PRESSED_6           136
#define IDB_PRESSED_7           137
#define IDB_PRESSED_8           138
// Released button images (grey)
#define IDB_RELEASED_4          140
#define IDB_RELEASED_L          141
#define IDB_RELEASED_M          142
#define IDB_RELEASED_R          143
#define IDB_RELEASED_5          144
#define IDB_RELEASED_6          145
#define IDB_RELEASED_7          146
#define IDB_RELEASED_8          147

// System menu command of the About item
#define IDM_ABOUTBOX            0x0010

// Controls of the main window
#define IDC_TEST1               1000
#define IDC_STATUS              1001
#define IDC_START               1002
#define IDC_STOP                1003
#define IDC_WHEEL_UP_GAUGE      1004
#define IDC_WHEEL_DOWN_GAUGE    1005
#define IDC_WHEEL_UP_TEXT       1006
#define IDC_WHEEL_DOWN_TEXT     1007
#define IDC_SUM_X               1013
#define IDC_SUM_Y               1014
#define IDC_RES                 1015
#define IDC_CPI                 1016
#define IDC_CLEAR               1017
#define IDC_DISTANCE            1019
#define IDC_CPI_LABEL           1020
#define IDC_MAX_X               1023
#define IDC_MAX_Y               1024
#define IDC_BALANCE_TEXT        1025
#define IDC_BALANCE_SLIDER      1026
#define IDC_ANGLE               1027
#define IDC_ANGLE_LABEL         1028
#define IDC_FIX                 1029
#define IDC_INCHES              1030
// Button cells 0..7 of the row, from the left: pressed image 1031 + cell,
// released image 1039 + cell
#define IDC_PRESSED_CELL0       1031
#define IDC_PRESSED_CELL1       1032
#define IDC_PRESSED_CELL2       1033
#define IDC_PRESSED_CELL3       1034
#define IDC_PRESSED_CELL4       1035
#define IDC_PRESSED_CELL5       1036
#define IDC_PRESSED_CELL6       1037
#define IDC_PRESSED_CELL7       1038
#define IDC_RELEASED_CELL0      1039
#define IDC_RELEASED_CELL1      1040
#define IDC_RELEASED_CELL2      1041
#define IDC_RELEASED_CELL3      1042
#define IDC_RELEASED_CELL4      1043
#define IDC_RELEASED_CELL5      1044
#define IDC_RELEASED_CELL6      1045
#define IDC_RELEASED_CELL7      1046

// Controls of the About box
#define IDC_ABOUT_VERSION       1021
#define IDC_ABOUT_NOTICE        1022

// ---- The "Report rate" window (raw-input report rate, bounces, wheel)
#define IDD_RATE_DIALOG         110
#define IDS_RATE_MENU           111
// System menu command of its item, placed before the About item
#define IDM_RATE                0x0020
#define IDC_RATE_DEVICE         1100
#define IDC_RATE_THRESHOLD      1101
#define IDC_RATE_STATUS         1102
#define IDC_RATE_INTERVAL_PLOT  1103
#define IDC_RATE_HISTOGRAM_PLOT 1104
#define IDC_RATE_COPY           1105
#define IDC_RATE_SAVE           1106
#define IDC_RATE_OPEN           1107
#define IDC_RATE_RESET          1108
#define IDC_RATE_THRESHOLD_SPIN 1109
// Figures, in the order of the grid
#define IDC_RATE_REPORTS        1110
#define IDC_RATE_LIVE_HZ        1111
#define IDC_RATE_SESSION_HZ     1112
#define IDC_RATE_NOMINAL_HZ     1113
#define IDC_RATE_MEAN           1114
#define IDC_RATE_MEDIAN         1115
#define IDC_RATE_MIN            1116
#define IDC_RATE_MAX            1117
#define IDC_RATE_SD             1118
#define IDC_RATE_P1             1119
#define IDC_RATE_P99            1120
#define IDC_RATE_SUM_X          1121
#define IDC_RATE_SUM_Y          1122
#define IDC_RATE_WHEEL_UP       1123
#define IDC_RATE_WHEEL_DOWN     1124
#define IDC_RATE_REVERSALS      1125
#define IDC_RATE_LOST           1126
#define IDC_RATE_BATCHED        1127
// Says beside the interval figures when they are estimates
#define IDC_RATE_ESTIMATED      1128
// Buttons Left, Right, Middle, X1, X2: presses 1130 + 3 * button, bounces
// +1, shortest bounce gap +2
#define IDC_RATE_BUTTON_FIRST   1130
// Reading a log: its progress and Cancel, shown only meanwhile
#define IDC_RATE_LOAD_PROGRESS  1160
#define IDC_RATE_LOAD_CANCEL    1161
// The tilt wheel's steps left and right, in the Buttons panel
#define IDC_RATE_TILT_LEFT      1162
#define IDC_RATE_TILT_RIGHT     1163
// The plots' controls: type, axis, style, a loaded log's time range, Save
// picture, and a compared log with its figures beside the window's
#define IDC_RATE_PLOT_TYPE      1500
#define IDC_RATE_PLOT_AXIS      1501
#define IDC_RATE_PLOT_STYLE     1502
#define IDC_RATE_RANGE_FROM     1503
#define IDC_RATE_RANGE_TO       1504
#define IDC_RATE_SAVE_PICTURE   1505
#define IDC_RATE_COMPARE        1506
#define IDC_RATE_COMPARE_CLEAR  1507
#define IDC_RATE_COMPARE_GROUP  1508
#define IDC_RATE_HISTOGRAM_LABEL 1509
#define IDC_RATE_COMPARE_THIS   1510
#define IDC_RATE_COMPARE_OTHER  1511
// Show large: the left plot in a window of its own (dialog 113), which has
// the plot, its selectors, range boxes, Save picture and status line under
// the Report rate window's ids
#define IDC_RATE_PLOT_LARGE     1512
#define IDD_RATE_PLOT_WINDOW    113
// Figure i of the comparison: the window's 1520 + i, the compared log's 1535 + i
#define IDC_RATE_COMPARE_FIRST  1520
#define IDC_RATE_COMPARE_OTHER_FIRST 1535
#define IDC_RATE_COMPARE_ROWS   11
// The Report rate window's verdict panel: the rule's settings, the unit, the
// verdict in large type and its reasons
#define IDC_RATE_VERDICT_BUTTONS 1300
#define IDC_RATE_VERDICT_NOWHEEL 1301
#define IDC_RATE_VERDICT_TILT   1307
#define IDC_RATE_VERDICT_RATE   1302
#define IDC_RATE_UNIT           1303
#define IDC_RATE_NEXT_UNIT      1304
#define IDC_RATE_VERDICT        1305
#define IDC_RATE_VERDICT_REASONS 1306
#define IDC_RATE_VERDICT_GROUP  1310
#define IDC_RATE_BUTTONS_LABEL  1311
#define IDC_RATE_RATE_LABEL     1312
#define IDC_RATE_UNIT_LABEL     1313
#define IDC_RATE_TESTING_LABEL  1314
#define IDC_RATE_TESTING        1315
// The panel's captions in English, Simplified and Traditional Chinese: caption
// i of a language at its first id + i
#define IDS_RATE_BENCH_EN       300
#define IDS_RATE_BENCH_ZH_HANS  315
#define IDS_RATE_BENCH_ZH_HANT  330

// ---- The "Diagnostics" window (sensor and switch diagnostics), owned by the
// Report rate window and opened from its system menu
#define IDD_DIAGNOSTICS_DIALOG  112
#define IDS_DIAGNOSTICS_MENU    400
// System menu command of its item in the Report rate window
#define IDM_DIAGNOSTICS         0x0140
#define IDC_DIAG_DEVICE         1400
#define IDC_DIAG_HOLES          1401
#define IDC_DIAG_EARLY          1402
#define IDC_DIAG_LEFT_OUT       1403
#define IDC_DIAG_SKIPPED        1404
#define IDC_DIAG_SNAPPING       1405
#define IDC_DIAG_LATE           1406
#define IDC_DIAG_FAST           1407
#define IDC_DIAG_MISSING        1408
// Buttons Left, Right, Middle, X1, X2: watched events 1410 + 3 * button,
// those with motion +1, the largest count +2
#define IDC_DIAG_CLICK_FIRST    1410
#define IDC_DIAG_DISTANCE       1430
#define IDC_DIAG_UNIT           1431
#define IDC_DIAG_CLEAR_PASSES   1432
#define IDC_DIAG_USE_CPI        1433
#define IDC_DIAG_PASSES         1434
#define IDC_DIAG_PASS_FIGURES   1435
#define IDC_DIAG_CPI_NOTE       1436
#define IDC_DIAG_RULE_HOLES     1440
#define IDC_DIAG_RULE_SKIPPED   1441
#define IDC_DIAG_RULE_CLICK     1442

// The Station figures window (the same in both tools).
#include "../unit_verdict/station_window_ids.h"
