#pragma once
// Host parameters: a parameter holds a normalised value 0..1 and converts it to its real value
// (float, bool, ...) through a taper delegate and to text through a display delegate. The
// parameter manager owns an effect's parameters in the order they were added and finds them by
// identifier or index.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/aax/AAXConstants.h"
#include "platform/aax/AAXTypes.h"

// ---------------------------------------------------------------------------- delegates

template <typename T>
class AAX_ITaperDelegate {
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T GetMinimumValue() const = 0;
    virtual T GetMaximumValue() const = 0;
    virtual T ConstrainRealValue(T value) const = 0;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T value) const = 0;
};

template <typename T>
class AAX_IDisplayDelegate {
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    // The text of a real value in at most maxChars bytes.
    virtual bool ValueToString(T value, int32_t maxChars, AAX_CString* text) const = 0;
    virtual bool ValueToString(T value, AAX_CString* text) const = 0;
    virtual bool StringToValue(const AAX_CString& text, T* value) const = 0;
};

// min + (max - min) x, both ways; real values are clamped to min..max.
template <typename T>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T> {
public:
    AAX_CLinearTaperDelegate(T minimum, T maximum) : mMin(minimum), mMax(maximum) {}
    AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate(*this); }
    T GetMinimumValue() const override { return mMin; }
    T GetMaximumValue() const override { return mMax; }
    T ConstrainRealValue(T value) const override {
        const T lo = mMin < mMax ? mMin : mMax;
        const T hi = mMin < mMax ? mMax : mMin;
        return value < lo ? lo : (value > hi ? hi : value);
    }
    T NormalizedToReal(double normalized) const override {
        const double x = clampUnit(normalized);
        return ConstrainRealValue(
                static_cast<T>(static_cast<double>(mMin) + (static_cast<double>(mMax) - mMin) * x));
    }
    double RealToNormalized(T value) const override {
        if (mMax == mMin) return 0.0;
        const T v = ConstrainRealValue(value);
        return clampUnit((static_cast<double>(v) - mMin) / (static_cast<double>(mMax) - mMin));
    }

private:
    static double clampUnit(double x) {
        return std::isnan(x) ? 0.0 : (x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x));
    }
    T mMin;
    T mMax;
};

// Two values: false below 0.5, true from 0.5 on; false is 0 and true 1 normalised.
template <typename T>
class AAX_CBinaryTaperDelegate final : public AAX_ITaperDelegate<T> {
public:
    AAX_CBinaryTaperDelegate* Clone() const override { return new AAX_CBinaryTaperDelegate(*this); }
    T GetMinimumValue() const override { return static_cast<T>(false); }
    T GetMaximumValue() const override { return static_cast<T>(true); }
    T ConstrainRealValue(T value) const override {
        return static_cast<T>(static_cast<bool>(value));
    }
    T NormalizedToReal(double normalized) const override {
        return static_cast<T>(normalized >= 0.5);
    }
    double RealToNormalized(T value) const override { return static_cast<bool>(value) ? 1.0 : 0.0; }
};

// The two texts of a binary value.
template <typename T>
class AAX_CBinaryDisplayDelegate final : public AAX_IDisplayDelegate<T> {
public:
    AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText)
        : mFalse(falseText), mTrue(trueText) {}
    AAX_CBinaryDisplayDelegate* Clone() const override {
        return new AAX_CBinaryDisplayDelegate(*this);
    }
    bool ValueToString(T value, int32_t maxChars, AAX_CString* text) const override {
        if (!ValueToString(value, text)) return false;
        text->Truncate(maxChars < 0 ? 0u : static_cast<uint32_t>(maxChars));
        return true;
    }
    bool ValueToString(T value, AAX_CString* text) const override {
        if (text == nullptr) return false;
        text->Set(static_cast<bool>(value) ? mTrue : mFalse);
        return true;
    }
    bool StringToValue(const AAX_CString& text, T* value) const override {
        if (value == nullptr) return false;
        if (text == mTrue)
            *value = static_cast<T>(true);
        else if (text == mFalse)
            *value = static_cast<T>(false);
        else
            return false;
        return true;
    }

private:
    std::string mFalse;
    std::string mTrue;
};

// ---------------------------------------------------------------------------- parameters

// A parameter as the effect-parameters object and the host see it, whatever its value type.
class AAX_IParameter {
public:
    virtual ~AAX_IParameter() = default;

    virtual AAX_CParamID Identifier() const = 0;
    virtual const AAX_CString& Name() const = 0;
    virtual bool Automatable() const = 0;

    virtual double GetNormalizedValue() const = 0;
    // Sets the value (clamped to 0..1); a value that is not finite is refused (false).
    virtual bool UpdateNormalizedValue(double normalized) = 0;
    virtual double GetNormalizedDefaultValue() const = 0;
    virtual void SetToDefaultValue() = 0;

    virtual uint32_t GetNumberOfSteps() const = 0;
    virtual void SetNumberOfSteps(uint32_t steps) = 0;
    virtual AAX_EParameterType GetType() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;

    // The current value as the asked type: false when the parameter holds another type.
    virtual bool GetValueAsBool(bool* value) const = 0;
    virtual bool GetValueAsFloat(float* value) const = 0;
    virtual bool GetValueAsDouble(double* value) const = 0;
    virtual bool GetValueAsInt32(int32_t* value) const = 0;

    // Display text of the current value / of a normalised value, at most maxChars bytes.
    virtual bool GetValueString(int32_t maxChars, AAX_CString* text) const = 0;
    virtual bool GetStringFromNormalizedValue(double normalized, int32_t maxChars,
                                              AAX_CString* text) const = 0;
    // The normalised value of a typed text; false when the display delegate cannot read it.
    virtual bool GetNormalizedValueFromString(const AAX_CString& text,
                                              double* normalized) const = 0;
};

// A parameter of value type T with its own copies of the two delegates.
template <typename T>
class AAX_CParameter final : public AAX_IParameter {
public:
    AAX_CParameter(AAX_CParamID identifier, const AAX_CString& name, T defaultValue,
                   const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display,
                   bool automatable)
        : mIdentifier(identifier ? identifier : ""), mName(name), mTaper(taper.Clone()),
          mDisplay(display.Clone()), mAutomatable(automatable),
          mDefault(mTaper->RealToNormalized(defaultValue)), mValue(mDefault),
          mSteps(std::is_same_v<T, bool> ? 2u : AAX_DEFAULT_NUMBER_OF_STEPS),
          mType(std::is_same_v<T, bool> ? AAX_eParameterType_Discrete
                                        : AAX_eParameterType_Continuous) {}

    AAX_CParamID Identifier() const override { return mIdentifier.c_str(); }
    const AAX_CString& Name() const override { return mName; }
    bool Automatable() const override { return mAutomatable; }

    double GetNormalizedValue() const override { return mValue.load(std::memory_order_relaxed); }
    bool UpdateNormalizedValue(double normalized) override {
        if (!std::isfinite(normalized)) return false;
        mValue.store(normalized < 0.0 ? 0.0 : (normalized > 1.0 ? 1.0 : normalized),
                     std::memory_order_relaxed);
        return true;
    }
    double GetNormalizedDefaultValue() const override { return mDefault; }
    void SetToDefaultValue() override { mValue.store(mDefault, std::memory_order_relaxed); }

    uint32_t GetNumberOfSteps() const override { return mSteps.load(std::memory_order_relaxed); }
    void SetNumberOfSteps(uint32_t steps) override {
        mSteps.store(steps, std::memory_order_relaxed);
    }
    AAX_EParameterType GetType() const override { return mType.load(std::memory_order_relaxed); }
    void SetType(AAX_EParameterType type) override { mType.store(type, std::memory_order_relaxed); }

    T GetValue() const { return mTaper->NormalizedToReal(GetNormalizedValue()); }
    bool GetValueAsBool(bool* value) const override { return getAs(value); }
    bool GetValueAsFloat(float* value) const override { return getAs(value); }
    bool GetValueAsDouble(double* value) const override { return getAs(value); }
    bool GetValueAsInt32(int32_t* value) const override { return getAs(value); }

    bool GetValueString(int32_t maxChars, AAX_CString* text) const override {
        return GetStringFromNormalizedValue(GetNormalizedValue(), maxChars, text);
    }
    bool GetStringFromNormalizedValue(double normalized, int32_t maxChars,
                                      AAX_CString* text) const override {
        if (text == nullptr || !std::isfinite(normalized)) return false;
        return mDisplay->ValueToString(mTaper->NormalizedToReal(normalized), maxChars, text);
    }
    bool GetNormalizedValueFromString(const AAX_CString& text, double* normalized) const override {
        T value{};
        if (normalized == nullptr || !mDisplay->StringToValue(text, &value)) return false;
        *normalized = mTaper->RealToNormalized(value);
        return true;
    }

    const AAX_ITaperDelegate<T>& TaperDelegate() const { return *mTaper; }
    const AAX_IDisplayDelegate<T>& DisplayDelegate() const { return *mDisplay; }

private:
    template <typename U>
    bool getAs(U* value) const {
        if constexpr (std::is_same_v<T, U>) {
            if (value == nullptr) return false;
            *value = GetValue();
            return true;
        } else {
            (void)value;
            return false;
        }
    }

    std::string mIdentifier;
    AAX_CString mName;
    std::unique_ptr<AAX_ITaperDelegate<T>> mTaper;
    std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplay;
    bool mAutomatable;
    double mDefault;
    std::atomic<double> mValue;
    std::atomic<uint32_t> mSteps;
    std::atomic<AAX_EParameterType> mType;
};

// ---------------------------------------------------------------------------- manager

class AAX_CParameterManager {
public:
    AAX_CParameterManager() = default;
    AAX_CParameterManager(const AAX_CParameterManager&) = delete;
    AAX_CParameterManager& operator=(const AAX_CParameterManager&) = delete;

    // Takes the parameter over in every case; it is deleted at once when refused: null
    // (AAX_ERROR_NULL_ARGUMENT), an empty identifier (AAX_ERROR_BAD_VALUE) or one the manager
    // already holds (AAX_ERROR_DUPLICATE). The new parameter's index is the count before the call.
    AAX_Result AddParameter(AAX_IParameter* parameter);
    // Removes one parameter; the indexes after it move down by one.
    AAX_Result RemoveParameterByID(AAX_CParamID identifier);
    void RemoveAllParameters();

    int32_t NumParameters() const { return static_cast<int32_t>(mParameters.size()); }
    // Null when there is none.
    AAX_IParameter* GetParameterByID(AAX_CParamID identifier) const;
    AAX_IParameter* GetParameter(int32_t index) const;
    // -1 when there is none.
    int32_t GetParameterIndex(AAX_CParamID identifier) const;

private:
    void reindex();

    std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
    std::unordered_map<std::string, int32_t> mIndexes;
};
