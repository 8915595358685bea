#include "plot_decimation.h"

namespace plot {

void ColumnDecimator::Reset(size_t columns, double x0, double x1) {
    columns_.assign(columns, PlotColumn{});
    x0_ = x0;
    if (columns == 0) {
        scale_ = 1;
        limit_ = -1;  // nothing is taken
    } else if (x1 > x0) {
        scale_ = static_cast<double>(columns) / (x1 - x0);
        limit_ = static_cast<double>(columns);
    } else {
        scale_ = 1;
        limit_ = 0;  // only x == x0 is inside
    }
}

}  // namespace plot
