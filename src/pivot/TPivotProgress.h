#pragma once

#include <atomic>

namespace orv::pivot {

// Progress and cancellation of a long computation. The engine calls Report from the thread
// that runs it (never from its helper threads) and stops with TPivotCancelled once Cancel
// has been called, which any thread may do.
class TPivotProgress {
public:
    virtual ~TPivotProgress() = default;

    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // fraction in [0, 1]
    virtual void Report(double fraction) { (void)fraction; }

private:
    std::atomic<bool> cancelled_{false};
};

} // namespace orv::pivot
