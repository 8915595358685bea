// The Station figures window's resource IDs, the same in both tools: each
// tool's resource header includes this one, and each tool's .rc holds the
// window's template (the same in both).
#pragma once

#define IDD_STATION_FIGURES 190
#define IDM_STATION_FIGURES 0x0700
#define IDS_STATION_FIGURES_MENU 1900
#define IDC_STATION_LEDGER 1901
#define IDC_STATION_TOOL_LABEL 1902
#define IDC_STATION_TOOL 1903
#define IDC_STATION_DAY_LABEL 1904
#define IDC_STATION_DAY 1905
#define IDC_STATION_STATION_LABEL 1906
#define IDC_STATION_STATION 1907
#define IDC_STATION_FIGURES 1908
#define IDC_STATION_PARETO 1909
#define IDC_STATION_STATUS 1910
#define IDC_STATION_READ 1911
#define IDC_STATION_OPEN 1912
