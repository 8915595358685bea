// Small drawing helpers on top of cairo: a canvas that owns its surface,
// conversion to the writers' pictures, and rectilinear shapes with rounded
// corners (key caps, the L-shaped and the ISO Enter).
#pragma once

#include <cairo.h>

#include <vector>

#include "image_formats.h"

namespace assetgen {

class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }

    Picture ToPicture() const;          // opaque: alpha is ignored
    IconPicture ToIconPicture() const;  // colours unpremultiplied, with alpha

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);

struct Point {
    double x, y;
};

// A rectilinear polygon in pixel-edge coordinates, vertices clockwise on the
// screen (y down).
using Outline = std::vector<Point>;

Outline RectOutline(double left, double top, double right, double bottom);

// Moves every edge inwards: top edges by top, bottom edges by bottom, left and
// right edges by side.
Outline InsetOutline(const Outline& outline, double top, double side, double bottom);

// Adds the outline as a closed path with every corner rounded by radius.
void AddRoundedOutline(cairo_t* cr, const Outline& outline, double radius);

}  // namespace assetgen
