// The plot core's GDI half: plots drawn into an off-screen bitmap and copied
// to their control in one step (no flicker), their frame, axes, legend and
// decimated series, and a plot's PNG through the imaging component. Both
// programs' plots are drawn with it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plot_axis.h"
#include "plot_decimation.h"

namespace plot {

inline constexpr COLORREF kBackground = RGB(255, 255, 255);
inline constexpr COLORREF kGrid = RGB(215, 215, 215);
inline constexpr COLORREF kAxisText = RGB(90, 90, 90);
inline constexpr COLORREF kClippedColour = RGB(220, 0, 0);  // a value beyond the axis, drawn at its edge

// An off-screen bitmap of `area`'s size: draw into dc() in the area's
// coordinates; the destructor copies it to `target` and frees it.
class BufferedDc {
public:
    BufferedDc(HDC target, const RECT& area);
    ~BufferedDc();
    BufferedDc(const BufferedDc&) = delete;
    BufferedDc& operator=(const BufferedDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC target_;
    RECT area_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_;
};

// Where a plot was drawn: the area inside its axes and its x axis.
struct PlotFrame {
    RECT plot{};
    PlotAxis x;
    // The x value at a pixel column of the area.
    double XAt(int px) const {
        return x.ValueAt(static_cast<double>(px - plot.left) / std::max<LONG>(1, plot.right - plot.left - 1));
    }
};

// The drawing area inside the margins, with frame and background; the font
// the labels are drawn in is selected.
RECT Frame(HDC dc, const RECT& area);
void Line(HDC dc, int x1, int y1, int x2, int y2);
SIZE TextSize(HDC dc, const std::wstring& text);
void Text(HDC dc, int x, int y, const std::wstring& text);
std::wstring Wide(const std::string& text);

// A pen selected into a context for one scope.
class ScopedPen {
public:
    ScopedPen(HDC dc, COLORREF colour, int width = 1)
        : dc_(dc), pen_(CreatePen(PS_SOLID, width, colour)), old_(SelectObject(dc, pen_)) {}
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

// The plot's font, text colour and background mode for one scope.
class ScopedText {
public:
    ScopedText(HDC dc, HFONT font) : dc_(dc), old_(SelectObject(dc, font)) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kAxisText);
    }
    ~ScopedText() { SelectObject(dc_, old_); }
    ScopedText(const ScopedText&) = delete;
    ScopedText& operator=(const ScopedText&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

int XOf(const RECT& plot, const PlotAxis& axis, double value);
// `down`: the value grows downwards (the path's y, as the pointer moves).
int YOf(const RECT& plot, const PlotAxis& axis, double value, bool down = false);

// Grid lines and labels of both axes, every label inside the area, and the
// axes' titles: y above the plot at the left, x under it at the right.
void DrawAxes(HDC dc, const RECT& area, const RECT& plot, const PlotAxis& x, const PlotAxis& y, bool yDown,
              const char* xTitle, const char* yTitle);
// Names in their colours at the top right of the plot.
void DrawLegend(HDC dc, const RECT& plot, const std::vector<std::pair<std::wstring, COLORREF>>& entries);
// One series' columns: points at each column's minimum, maximum, first and
// last value; lines from column to column through them.
void DrawColumns(HDC dc, const RECT& plot, const PlotAxis& x, const PlotAxis& y, bool yDown,
                 const ColumnDecimator& series, PlotStyle style, COLORREF colour);

// `draw` into a picture of `width` x `height` saved to `path` as a PNG
// through the Windows Imaging Component; false with `error` said when it
// cannot be written.
// COM must be initialised on the calling thread.
bool SavePlotPng(const std::wstring& path, int width, int height, const std::function<void(HDC, const RECT&)>& draw,
                 std::string& error);

}  // namespace plot
