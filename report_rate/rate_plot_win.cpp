#include "rate_plot_win.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mouse_tester {

namespace {

constexpr double kLowMs = 0.1, kHighMs = 100.0;  // both plots' interval range
constexpr double kPlotSeconds = 10.0;
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kGrid = RGB(215, 215, 215);
constexpr COLORREF kAxisText = RGB(90, 90, 90);
constexpr COLORREF kIntervalColour = RGB(20, 90, 200);
constexpr COLORREF kBarColour = RGB(0, 150, 110);
constexpr int kLeftMargin = 26, kBottomMargin = 14, kTopMargin = 4, kRightMargin = 4;

// Grid lines of the log axis and their labels.
struct Tick {
    double ms;
    const wchar_t* label;
};
constexpr Tick kTicks[] = {{0.1, L"0.1"}, {0.125, nullptr}, {0.25, nullptr}, {0.5, nullptr}, {1, L"1"},
                           {2, nullptr},  {4, nullptr},     {8, nullptr},    {10, L"10"},   {100, L"100"}};

// Position 0..1 of `ms` on the log axis.
double LogPosition(double ms) {
    return (std::log10(std::clamp(ms, kLowMs, kHighMs)) - std::log10(kLowMs)) / (std::log10(kHighMs) - std::log10(kLowMs));
}

// The drawing area inside the margins, with frame and background.
RECT Frame(HDC dc, const RECT& area) {
    const HBRUSH background = CreateSolidBrush(kBackground);
    FillRect(dc, &area, background);
    DeleteObject(background);
    RECT plot{area.left + kLeftMargin, area.top + kTopMargin, area.right - kRightMargin, area.bottom - kBottomMargin};
    if (plot.right <= plot.left) plot.right = plot.left + 1;
    if (plot.bottom <= plot.top) plot.bottom = plot.top + 1;
    return plot;
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void Label(HDC dc, int x, int y, const wchar_t* text, UINT align) {
    SetTextAlign(dc, align);
    TextOutW(dc, x, y, text, static_cast<int>(wcslen(text)));
}

// A pen selected into a context for one scope.
class ScopedPen {
public:
    ScopedPen(HDC dc, COLORREF colour) : dc_(dc), pen_(CreatePen(PS_SOLID, 1, colour)), old_(SelectObject(dc, pen_)) {}
    ~ScopedPen() {
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_;
};

}  // namespace

BufferedDc::BufferedDc(HDC target, const RECT& area)
    : target_(target),
      area_(area),
      dc_(CreateCompatibleDC(target)),
      bitmap_(CreateCompatibleBitmap(target, std::max<LONG>(1, area.right - area.left),
                                     std::max<LONG>(1, area.bottom - area.top))),
      oldBitmap_(SelectObject(dc_, bitmap_)) {
    SetViewportOrgEx(dc_, -area.left, -area.top, nullptr);
}

BufferedDc::~BufferedDc() {
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, dc_, 0, 0, SRCCOPY);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void DrawIntervalPlot(HDC dc, const RECT& area, HFONT font, const RateAnalysis& analysis, int device,
                      int64_t nowTicks) {
    const RECT plot = Frame(dc, area);
    const int width = plot.right - plot.left, height = plot.bottom - plot.top;
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kAxisText);
    {
        ScopedPen grid(dc, kGrid);
        for (const Tick& tick : kTicks) {
            const int y = plot.bottom - 1 - static_cast<int>(LogPosition(tick.ms) * (height - 1));
            Line(dc, plot.left, y, plot.right, y);
            if (tick.label) Label(dc, plot.left - 3, y - 6, tick.label, TA_RIGHT | TA_TOP);
        }
        for (int second = 0; second <= 10; second += 2) {
            const int x = plot.left + second * (width - 1) / 10;
            Line(dc, x, plot.top, x, plot.bottom);
        }
    }
    Label(dc, plot.left, plot.bottom + 1, L"-10 s", TA_LEFT | TA_TOP);
    Label(dc, plot.right, plot.bottom + 1, L"now", TA_RIGHT | TA_TOP);

    // One dot per interval; intervals that fall on the same pixel are one dot.
    std::vector<uint8_t> dots(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const int64_t span = static_cast<int64_t>(kPlotSeconds * static_cast<double>(analysis.frequency()));
    const int64_t from = nowTicks - span;
    analysis.ForEachReport(device, from, [&](const RawReport& r, double intervalMs) {
        if (intervalMs < 0 || r.ticks > nowTicks) return;
        const int x = static_cast<int>(static_cast<double>(r.ticks - from) * (width - 1) / static_cast<double>(span));
        const int y = height - 1 - static_cast<int>(LogPosition(intervalMs) * (height - 1));
        dots[static_cast<size_t>(std::clamp(y, 0, height - 1)) * static_cast<size_t>(width) +
             static_cast<size_t>(std::clamp(x, 0, width - 1))] = 1;
    });
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (dots[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]) {
                SetPixelV(dc, plot.left + x, plot.top + y, kIntervalColour);
                SetPixelV(dc, plot.left + x, plot.top + y + 1, kIntervalColour);
            }
        }
    }
    SelectObject(dc, oldFont);
}

void DrawHistogramPlot(HDC dc, const RECT& area, HFONT font, const IntervalHistogram& histogram) {
    const RECT plot = Frame(dc, area);
    const int width = plot.right - plot.left, height = plot.bottom - plot.top;
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kAxisText);
    {
        ScopedPen grid(dc, kGrid);
        for (const Tick& tick : kTicks) {
            const int x = plot.left + static_cast<int>(LogPosition(tick.ms) * (width - 1));
            Line(dc, x, plot.top, x, plot.bottom);
            if (tick.label) Label(dc, x, plot.bottom + 1, tick.label, TA_CENTER | TA_TOP);
        }
    }
    // Fine bins summed into pixel columns; bars scaled to the fullest column.
    std::vector<uint64_t> columns(static_cast<size_t>(width), 0);
    for (int bin = 0; bin < IntervalHistogram::kBins; ++bin) {
        const uint32_t count = histogram.bin(bin);
        if (count == 0) continue;
        const double centre = IntervalHistogram::BinLowMs(bin) * std::pow(10.0, 0.5 / IntervalHistogram::kBinsPerDecade);
        const int x = static_cast<int>(LogPosition(centre) * (width - 1));
        columns[static_cast<size_t>(std::clamp(x, 0, width - 1))] += count;
    }
    const uint64_t fullest = *std::max_element(columns.begin(), columns.end());
    if (fullest > 0) {
        const HBRUSH bar = CreateSolidBrush(kBarColour);
        for (int x = 0; x < width; ++x) {
            const uint64_t count = columns[static_cast<size_t>(x)];
            if (count == 0) continue;
            // At least one pixel, so that rare intervals still show.
            const int h = std::max(1, static_cast<int>(static_cast<double>(count) * (height - 1) / static_cast<double>(fullest)));
            RECT r{plot.left + x - 1, plot.bottom - h, plot.left + x + 2, plot.bottom};
            FillRect(dc, &r, bar);
        }
        DeleteObject(bar);
    }
    SelectObject(dc, oldFont);
}

}  // namespace mouse_tester
