// The path trace's drawing: a context held on the main window's client area
// for a run, and the pen's straight segments. Portable.
#pragma once

#include <cstdint>

namespace mouse_tester {

class TraceCanvas {
public:
    virtual ~TraceCanvas() = default;
    virtual void Open() = 0;   // obtain the context
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual void Close() = 0;  // release it
};

}  // namespace mouse_tester
