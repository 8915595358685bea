/*
 * Draws shapes with cairo and turns the result into the plain pixel arrays that the image writers
 * take. A Canvas owns a surface and its context; callers draw through cr() and then ask for a
 * picture, opaque or with alpha. Key shapes are outlines of corner points: RectOutline makes a
 * simple one, InsetOutline shrinks it edge by edge, and AddRoundedOutline adds it to the context's
 * path, which the caller then fills or strokes. Both conversions flush the surface before they
 * read its memory.
 */
#include "drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace assetgen {

Canvas::Canvas(int width, int height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // Cairo reports failure through error objects instead of null, and a context made on a failed
    // surface takes over its error, so this one check covers both calls.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo could not start");
    // Grey antialiasing keeps edges free of the coloured fringes that subpixel antialiasing gives.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

namespace {

// Cairo stores a pixel as a 32-bit number in the machine's byte order, alpha in the top byte, then
// red, green and blue. Rows are stride bytes apart, which may be more than width * 4.
uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    uint32_t v;
    std::memcpy(&v, data + size_t(y) * stride + size_t(x) * 4, 4);
    return v;
}

}  // namespace

Picture Canvas::ToPicture() const {
    // Cairo may hold back drawing until a flush; without it the memory read below could be out of
    // date.
    cairo_surface_flush(surface_);
    Picture p(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            uint32_t v = PixelAt(surface_, x, y);
            // The stored colours are premultiplied, so a pixel that is not fully opaque comes out
            // as if laid over black.
            p.at(x, y) = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        }
    return p;
}

IconPicture Canvas::ToIconPicture() const {
    cairo_surface_flush(surface_);
    IconPicture p{Picture(width_, height_), std::vector<uint8_t>(size_t(width_) * height_)};
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            uint32_t v = PixelAt(surface_, x, y);
            uint32_t a = v >> 24;
            // Divides the alpha back out, rounding to nearest: a stored 64 at alpha 128 gives (64
            // * 255 + 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by zero,
            // so it gives 0.
            auto unpremultiply = [a](uint32_t c) { return a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
            p.colour.at(x, y) = {uint8_t(unpremultiply((v >> 16) & 0xFF)), uint8_t(unpremultiply((v >> 8) & 0xFF)),
                                 uint8_t(unpremultiply(v & 0xFF))};
            p.alpha[size_t(y) * width_ + x] = uint8_t(a);
        }
    return p;
}

void SetColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

Outline RectOutline(double left, double top, double right, double bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// Finds the moved line of each edge first and then the corners where neighbouring lines cross. A
// 10 x 10 square at the origin with top 1, side 2 and bottom 3 becomes left 2, top 1, right 8,
// bottom 7.
Outline InsetOutline(const Outline& outline, double top, double side, double bottom) {
    size_t n = outline.size();
    // Offset of each edge i (from vertex i to i+1) along its inward normal.
    std::vector<double> edgeLine(n);
    std::vector<bool> horizontal(n);
    for (size_t i = 0; i < n; ++i) {
        const Point& a = outline[i];
        const Point& b = outline[(i + 1) % n];
        double dx = b.x - a.x, dy = b.y - a.y;
        // Inward normal of a clockwise outline with y down: (-dy, dx).
        double nx = dy == 0 ? 0 : (dy > 0 ? -1 : 1);
        double ny = dx == 0 ? 0 : (dx > 0 ? 1 : -1);
        horizontal[i] = dy == 0;
        if (horizontal[i]) {
            // An edge that runs to the right has the shape below it and is a top edge; one that
            // runs to the left is a bottom edge. This holds for clockwise outlines only.
            edgeLine[i] = a.y + ny * (ny > 0 ? top : bottom);
        } else {
            edgeLine[i] = a.x + nx * side;
        }
    }
    Outline out(n);
    // A corner takes x from its vertical edge and y from its horizontal one. Edges must therefore
    // alternate between the two directions; an extra vertex in the middle of a straight side would
    // break this.
    for (size_t i = 0; i < n; ++i) {
        size_t before = (i + n - 1) % n;
        // Vertex i joins edge before (ending here) and edge i (starting here).
        if (horizontal[i]) {
            out[i] = {edgeLine[before], edgeLine[i]};
        } else {
            out[i] = {edgeLine[i], edgeLine[before]};
        }
    }
    return out;
}

void AddRoundedOutline(cairo_t* cr, const Outline& outline, double radius) {
    size_t n = outline.size();
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
        const Point& prev = outline[(i + n - 1) % n];
        const Point& p = outline[i];
        const Point& next = outline[(i + 1) % n];
        auto toward = [&](const Point& q) {
            double dx = q.x - p.x, dy = q.y - p.y;
            double len = std::hypot(dx, dy);
            // At most half the edge is used, so the curves at its two ends meet without
            // overlapping: an edge 4 long with radius 3 gets 2. Neighbouring vertices must differ,
            // since the next line divides by the length.
            double r = std::min(radius, len / 2);
            return Point{p.x + dx / len * r, p.y + dy / len * r};
        };
        Point a = toward(prev);
        Point b = toward(next);
        // From the second corner on, the line to the curve's start is the straight part of the
        // edge; closing the path adds the last one.
        if (i == 0) {
            cairo_move_to(cr, a.x, a.y);
        } else {
            cairo_line_to(cr, a.x, a.y);
        }
        // A quarter circle through the corner, approximated by one cubic.
        const double k = 0.5523;
        cairo_curve_to(cr, a.x + (p.x - a.x) * k, a.y + (p.y - a.y) * k, b.x + (p.x - b.x) * k,
                       b.y + (p.y - b.y) * k, b.x, b.y);
    }
    cairo_close_path(cr);
}

}  // namespace assetgen
