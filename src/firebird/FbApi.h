#pragma once

// Internal to the Firebird layer: access to the client's master interface, and the bridge from
// its status objects to EFbError. Nothing outside src/firebird includes this header.

#include "firebird/EFbError.h"

#include <firebird/Interface.h>
#include <string>
#include <utility>

namespace orv::fb::detail {

Firebird::IMaster* Master();
Firebird::IUtil* Util();
Firebird::IProvider* Provider();

[[noreturn]] void Rethrow(const Firebird::FbException& e);

// Runs f with a throwing status wrapper and turns the client's exception into EFbError.
template <typename F> decltype(auto) Call(F&& f) {
    Firebird::ThrowStatusWrapper status(Master()->getStatus());
    struct TDispose {
        Firebird::ThrowStatusWrapper& s;
        ~TDispose() { s.dispose(); }
    } dispose{status};
    try {
        return std::forward<F>(f)(&status);
    } catch (const Firebird::FbException& e) {
        Rethrow(e);
    }
}

// Owns one reference of a reference-counted client interface (or a disposable one).
template <typename T> class TRef {
public:
    TRef() = default;
    explicit TRef(T* p) : p_(p) {}
    TRef(const TRef&) = delete;
    TRef& operator=(const TRef&) = delete;
    TRef(TRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    TRef& operator=(TRef&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~TRef() { reset(); }

    void reset(T* p = nullptr) {
        if (p_) {
            if constexpr (requires { p_->release(); })
                p_->release();
            else
                p_->dispose();
        }
        p_ = p;
    }
    // Gives up the reference without releasing it (the client already released it).
    T* forget() { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace orv::fb::detail
