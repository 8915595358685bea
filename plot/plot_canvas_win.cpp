#include "plot_canvas_win.h"

#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace plot {

namespace {

// At 96 dpi, where a line of the plot's font is 13 pixels high; they grow
// with the font (a larger system font at 120 dpi and more).
constexpr int kLeftMargin = 40, kBottomMargin = 24, kTopMargin = 14, kRightMargin = 6, kLineAt96 = 13;

}  // namespace

// The drawing area inside the margins, with frame and background; the font
// the labels are drawn in is selected.
RECT Frame(HDC dc, const RECT& area) {
    const HBRUSH background = CreateSolidBrush(kBackground);
    FillRect(dc, &area, background);
    DeleteObject(background);
    const int line = std::max<int>(kLineAt96, TextSize(dc, L"0").cy);
    auto scaled = [line](int margin) { return margin * line / kLineAt96; };
    // Under the plot: a line of labels and the axis' title, whole.
    const int bottom = line > kLineAt96 ? 2 * line + 2 : kBottomMargin;
    RECT plot{area.left + scaled(kLeftMargin), area.top + scaled(kTopMargin), area.right - kRightMargin,
              area.bottom - bottom};
    if (plot.right <= plot.left) plot.right = plot.left + 1;
    if (plot.bottom <= plot.top) plot.bottom = plot.top + 1;
    return plot;
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

SIZE TextSize(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void Text(HDC dc, int x, int y, const std::wstring& text) {
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

int XOf(const RECT& plot, const PlotAxis& axis, double value) {
    return plot.left + static_cast<int>(std::lround(axis.Position(value) * (plot.right - plot.left - 1)));
}
int YOf(const RECT& plot, const PlotAxis& axis, double value, bool down) {
    const double p = axis.Position(value);
    return plot.bottom - 1 - static_cast<int>(std::lround((down ? 1 - p : p) * (plot.bottom - plot.top - 1)));
}

// Grid lines and labels of both axes, every label inside the area, and the
// axes' titles: y above the plot at the left, x under it at the right.
void DrawAxes(HDC dc, const RECT& area, const RECT& plot, const PlotAxis& x, const PlotAxis& y, bool yDown,
              const char* xTitle, const char* yTitle) {
    ScopedPen grid(dc, kGrid);
    const int lineHeight = TextSize(dc, L"0").cy;
    for (const AxisTick& tick : y.ticks) {
        const int py = YOf(plot, y, tick.value, yDown);
        Line(dc, plot.left, py, plot.right, py);
        if (tick.label.empty()) continue;
        const std::wstring label = Wide(tick.label);
        const int top = PlaceLabel(py, lineHeight, static_cast<int>(area.top), static_cast<int>(plot.bottom));
        Text(dc, plot.left - 3 - TextSize(dc, label).cx, top, label);
    }
    for (const AxisTick& tick : x.ticks) {
        const int px = XOf(plot, x, tick.value);
        Line(dc, px, plot.top, px, plot.bottom);
        if (tick.label.empty()) continue;
        const std::wstring label = Wide(tick.label);
        const int width = TextSize(dc, label).cx;
        Text(dc, PlaceLabel(px, width, static_cast<int>(area.left), static_cast<int>(area.right)), plot.bottom + 1, label);
    }
    Text(dc, plot.left + 2, area.top, Wide(yTitle));  // clear of the labels, right-aligned left of the plot
    const std::wstring xText = Wide(xTitle);
    Text(dc, area.right - 2 - TextSize(dc, xText).cx, plot.bottom + 1 + lineHeight, xText);
}

// Names in their colours at the top right of the plot.
void DrawLegend(HDC dc, const RECT& plot, const std::vector<std::pair<std::wstring, COLORREF>>& entries) {
    int right = plot.right - 4;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const int width = TextSize(dc, it->first).cx;
        right -= width;
        SetTextColor(dc, it->second);
        Text(dc, right, plot.top + 2, it->first);
        right -= 14;
        const RECT swatch{right + 2, plot.top + 6, right + 10, plot.top + 10};
        const HBRUSH brush = CreateSolidBrush(it->second);
        FillRect(dc, &swatch, brush);
        DeleteObject(brush);
        right -= 6;
    }
    SetTextColor(dc, kAxisText);
}

// One series' columns: points at each column's minimum, maximum, first and
// last value; lines from column to column through them.
void DrawColumns(HDC dc, const RECT& plot, const PlotAxis& x, const PlotAxis& y, bool yDown,
                 const ColumnDecimator& series, PlotStyle style, COLORREF colour) {
    const std::vector<PlotColumn>& columns = series.columns();
    const double x0 = x.low, step = (x.high - x.low) / static_cast<double>(std::max<size_t>(1, columns.size()));
    const bool lines = style != PlotStyle::Points, points = style != PlotStyle::Lines;
    ScopedPen pen(dc, colour);
    const HBRUSH brush = CreateSolidBrush(colour);
    const HBRUSH clipped = CreateSolidBrush(kClippedColour);
    const int dot = style == PlotStyle::Both ? 2 : 1;
    bool joined = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        const PlotColumn& c = columns[i];
        if (c.count == 0) {
            joined = false;  // a gap in the data stays a gap
            continue;
        }
        const int px = XOf(plot, x, x0 + (static_cast<double>(i) + 0.5) * step);
        const int top = YOf(plot, y, yDown ? c.min : c.max, yDown), bottom = YOf(plot, y, yDown ? c.max : c.min, yDown);
        if (lines) {
            if (joined) {
                LineTo(dc, px, YOf(plot, y, c.first, yDown));
            } else {
                MoveToEx(dc, px, YOf(plot, y, c.first, yDown), nullptr);
            }
            Line(dc, px, top, px, bottom + 1);  // the column's whole spread
            MoveToEx(dc, px, YOf(plot, y, c.last, yDown), nullptr);
            joined = true;
        }
        if (points) {
            // The spread as a bar: a spike among many points stays in sight.
            const RECT bar{px - dot + 1, top - dot + 1, px + dot, bottom + dot};
            FillRect(dc, &bar, brush);
        }
        // Values beyond the axis sit on its edge: marked, not shown as if there.
        const bool overTop = (yDown ? c.min < y.low : c.max > y.high), underBottom = (yDown ? c.max > y.high : c.min < y.low);
        if (overTop) {
            const RECT mark{px - 1, plot.top, px + 2, plot.top + 3};
            FillRect(dc, &mark, clipped);
        }
        if (underBottom) {
            const RECT mark{px - 1, plot.bottom - 3, px + 2, plot.bottom};
            FillRect(dc, &mark, clipped);
        }
    }
    DeleteObject(brush);
    DeleteObject(clipped);
}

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

namespace {

// A COM interface released at the end of its scope.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_ != nullptr) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

}  // namespace

bool SavePlotPng(const std::wstring& path, int width, int height, const std::function<void(HDC, const RECT&)>& draw,
                 std::string& error) {
    // Drawn into a top-down 32-bit DIB section whose bits we can read.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc == nullptr || bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
        error = "no memory for the picture";
        return false;
    }
    const HGDIOBJ old = SelectObject(dc, bitmap);
    draw(dc, RECT{0, 0, width, height});
    GdiFlush();  // GDI may still be drawing into the bits
    // The PNG encoder takes 24-bit BGR everywhere (Wine's too); 32-bit BGR
    // with its unused byte is not taken by every version.
    const UINT stride = static_cast<UINT>((width * 3 + 3) & ~3);
    std::vector<BYTE> rows(static_cast<size_t>(stride) * static_cast<size_t>(height));
    const auto* source = static_cast<const BYTE*>(bits);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const BYTE* s = source + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)) * 4;
            BYTE* d = rows.data() + static_cast<size_t>(row) * stride + static_cast<size_t>(col) * 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    // The imaging factory from windowscodecs.dll through COM, so that the
    // program imports only ole32 for it.
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.out()));
    if (FAILED(hr)) {
        error = "the Windows Imaging Component is not available";
        return false;
    }
    if (SUCCEEDED(hr)) hr = factory->CreateStream(stream.out());
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (FAILED(hr)) {
        error = "the file cannot be written";
        return false;
    }
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.out(), nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height));
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    // The encoder answers the format it will write; only ours is expected.
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(rows.size()), rows.data());
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) {
        char text[64];
        wsprintfA(text, "the PNG encoder failed (0x%08lX)", static_cast<unsigned long>(hr));
        error = text;
        return false;
    }
    return true;
}

}  // namespace plot
