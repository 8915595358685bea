// Control and resource ids of the harness's smoke-test dialog.
#pragma once

#define IDD_SMOKE 100
#define IDB_SMOKE_SHEET 200

#define IDC_STATUS 1001     // edit: codes of the last key event the hook saw
#define IDC_INPUT 1002      // edit: free typing
#define IDC_CHANGE 1003     // button: changes IDC_LABEL
#define IDC_LABEL 1004      // static: "clicked N"
#define IDC_LAYOUT 1005     // combo: US UK KR JP
#define IDC_CHOSEN 1006     // static: "layout XX" after a selection change
#define IDC_OPTION 1007     // auto check box
#define IDC_PROGRESS 1008   // progress bar, position 30
#define IDC_SLIDER 1009     // trackbar 0..100, position 50
#define IDC_LCID 1010       // static: GetSystemDefaultLCID
#define IDC_LOCK 1011       // button: two synthetic Caps Lock presses
#define IDC_COUNT 1012      // static: key-downs the hook saw
