#pragma once
// Reference-counted objects: the base interface every object that crosses between module and
// host offers, and the implementation the module's objects share. A new object holds one
// reference, its creator's; Release of the last reference deletes it. The module counts its live
// objects so that ACFCanUnloadNow can answer.

#include <atomic>
#include <cstdint>

#include "platform/aax/AAXConstants.h"

class AAX_IUnknown {
public:
    static constexpr AAX_IID kIID = AAX_IID_Unknown;

    // On success *out holds the object as the asked interface with one more reference.
    // AAX_ERROR_NULL_ARGUMENT without out, AAX_ERROR_NO_INTERFACE (and *out null) when the object
    // does not offer iid.
    virtual AAX_Result QueryInterface(AAX_IID iid, void** out) = 0;
    // Both answer the new count.
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~AAX_IUnknown() = default;
};

// Objects of this binary alive now (every AAX_CRefCounted counts itself).
int32_t AAX_LiveObjectCount();

namespace aax_detail {
void objectCreated();
void objectDestroyed();
}  // namespace aax_detail

// Implements the reference count and QueryInterface for Interface (and AAX_IUnknown). A class that
// offers more interfaces overrides QueryInterface and falls back to this one.
template <typename Interface>
class AAX_CRefCounted : public Interface {
public:
    AAX_Result QueryInterface(AAX_IID iid, void** out) override {
        if (out == nullptr) return AAX_ERROR_NULL_ARGUMENT;
        if (iid == AAX_IUnknown::kIID || iid == Interface::kIID) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return AAX_SUCCESS;
        }
        *out = nullptr;
        return AAX_ERROR_NO_INTERFACE;
    }
    uint32_t AddRef() override { return mReferences.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        const uint32_t left = mReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }
    uint32_t ReferenceCount() const { return mReferences.load(std::memory_order_relaxed); }

    AAX_CRefCounted(const AAX_CRefCounted&) = delete;
    AAX_CRefCounted& operator=(const AAX_CRefCounted&) = delete;

protected:
    AAX_CRefCounted() { aax_detail::objectCreated(); }
    ~AAX_CRefCounted() override { aax_detail::objectDestroyed(); }

private:
    std::atomic<uint32_t> mReferences{1};
};

// Holds one reference to an object and releases it when it goes (or is reset).
template <typename T>
class AAX_Ref {
public:
    AAX_Ref() = default;
    // Takes over the reference the caller holds.
    explicit AAX_Ref(T* object) : mObject(object) {}
    AAX_Ref(const AAX_Ref& other) : mObject(other.mObject) {
        if (mObject) mObject->AddRef();
    }
    AAX_Ref(AAX_Ref&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
    AAX_Ref& operator=(AAX_Ref other) noexcept {
        T* old = mObject;
        mObject = other.mObject;
        other.mObject = old;
        return *this;
    }
    ~AAX_Ref() { reset(); }

    void reset(T* object = nullptr) {
        if (mObject) mObject->Release();
        mObject = object;
    }
    T* get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    // For out parameters: drops what is held and answers the slot.
    T** put() {
        reset();
        return &mObject;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    T* mObject = nullptr;
};
