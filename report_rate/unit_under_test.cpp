#include "unit_under_test.h"

namespace mouse_tester {

int MostReportingDevice(const RateAnalysis& analysis) {
    int most = RateAnalysis::kAllDevices;
    uint64_t mostReports = 0;
    for (int device = 0; device < analysis.deviceCount(); ++device) {
        const uint64_t reports = analysis.deviceReports(device);
        if (reports > mostReports) most = device, mostReports = reports;
    }
    return most;
}

int ShownDevice(const RateAnalysis& analysis, int choice) {
    if (choice == kAllDevicesChoice) return RateAnalysis::kAllDevices;
    return JudgedDevice(analysis, choice);
}

int JudgedDevice(const RateAnalysis& analysis, int choice) {
    const int picked = choice - kFirstDeviceChoice;
    if (picked >= 0 && picked < analysis.deviceCount()) return picked;
    return MostReportingDevice(analysis);
}

}  // namespace mouse_tester
