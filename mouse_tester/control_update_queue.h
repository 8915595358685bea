// The sampling thread's control updates and trace segments on their way to
// the GUI thread: a ring of fixed size, filled by the sampling thread without
// waiting or allocating, and emptied by the GUI thread, which carries the
// updates out on the window's controls and draws the segments in the order in
// which they were made. Portable.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "mouse_controls.h"
#include "mouse_measurements.h"
#include "trace_canvas.h"

namespace mouse_tester {

class ControlUpdateQueue : public MouseControls, public TraceCanvas {
public:
    // Updates of one poll at most: its segment, the motion's four texts and
    // two more with the resolution, the wheel's two texts, two gauge messages
    // and the slider, and four for each button that changes.
    static constexpr uint32_t kUpdatesPerPollAtMost = 1 + 6 + 5 + 4 * kButtonCount;
    static constexpr uint32_t kCapacity = 4096;  // a power of two
    // Longest text kept, its terminating zero included ("-2147483648" needs 12).
    static constexpr uint32_t kTextSize = 16;

    // `window`: the controls, and `trace` the drawing on the window, both on
    // the GUI thread. The ring is allocated here, once, on the thread that
    // builds the window.
    ControlUpdateQueue(MouseControls& window, TraceCanvas& trace);

    // --- the sampling thread, the one producer: texts, control messages,
    // style bits and invalidation are queued. Send answers 0.
    void SetText(int id, const char* text) override;
    intptr_t Send(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SetVisibleStyle(int id, bool visible) override;
    void Invalidate(int id) override;
    // The trace: the drawing context is obtained and released, and the
    // segments drawn, as the GUI thread comes to them.
    void Open() override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Close() override;
    // True when a whole poll's updates fit, with room left for the end of the
    // run (Close). A sampling thread that finds no room leaves the motion in
    // the device, which counts it relative to the last read, until the GUI
    // thread has caught up.
    bool HasRoomForPoll() const;

    // --- the GUI thread only: these go straight to the window (the "&RES"
    // handler uses them while no run goes on).
    void Show(int id, bool visible) override { window_.Show(id, visible); }
    void Enable(int id, bool enable) override { window_.Enable(id, enable); }
    void Focus(int id) override { window_.Focus(id); }
    void ExchangeFromControls() override { window_.ExchangeFromControls(); }

    // GUI thread: carries out every update queued so far, in order. Of the
    // texts of one control only the last is set, and a segment that ends
    // where the pen stands is not drawn (it has no length); every message,
    // style change, invalidation and other segment is carried out. Returns
    // how many updates were taken.
    uint32_t Apply();
    bool Empty() const { return head_.load() == tail_.load(); }
    // Updates that found the ring full and were lost; none while the producer
    // asks HasRoomForPoll before each poll.
    uint32_t Lost() const { return lost_.load(); }

private:
    enum class Kind : uint8_t { kText, kMessage, kStyle, kInvalidate, kOpen, kMoveTo, kLineTo, kClose };
    struct Update {
        Kind kind;
        int32_t id;
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        char text[kTextSize];
    };
    // Control ids of the texts that can be coalesced: kFirstTextId and the
    // next kTextIds.
    static constexpr int kFirstTextId = 1000;
    static constexpr int kTextIds = 64;

    void Push(const Update& update);

    MouseControls& window_;
    TraceCanvas& trace_;
    // GUI thread: where the trace's pen stands.
    int32_t penX_ = 0, penY_ = 0;
    std::unique_ptr<Update[]> ring_;
    std::atomic<uint32_t> head_{0};  // next slot to fill; written by the producer
    std::atomic<uint32_t> tail_{0};  // next slot to apply; written by the GUI thread
    std::atomic<uint32_t> lost_{0};
};

}  // namespace mouse_tester
