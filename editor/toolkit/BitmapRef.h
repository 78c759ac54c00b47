#pragma once
// One held reference to a reference-counted toolkit object (a bitmap, usually): the holder forgets
// it when the holder goes or takes another, so the editor's code never pairs remember and forget by
// hand. A new object starts with one reference, which the holder adopts; a copy of the holder
// remembers the object once more. It reads as the plain pointer wherever one is expected.

#include <utility>

template <typename T>
class BitmapRef {
public:
    BitmapRef() = default;
    // Adopts the reference the caller holds (a new object's first one).
    explicit BitmapRef(T* adopted) : object_(adopted) {}
    BitmapRef(const BitmapRef& other) : object_(other.object_) {
        if (object_ != nullptr) object_->remember();
    }
    BitmapRef(BitmapRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    BitmapRef& operator=(BitmapRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~BitmapRef() { reset(); }

    // Forgets the held object and adopts the given one (or none).
    void reset(T* adopted = nullptr) {
        T* old = std::exchange(object_, adopted);
        if (old != nullptr) old->forget();
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    operator T*() const { return object_; }

private:
    T* object_ = nullptr;
};
