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
