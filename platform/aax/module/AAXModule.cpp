// The module side of the entry points: every module links this file (never a host).
#include "platform/aax/AAXModule.h"

#include <memory>
#include <mutex>
#include <new>
#include <string_view>

#include "platform/win/Timer.h"

namespace {

struct ModuleState {
    std::mutex mutex;
    int startups = 0;
    std::shared_ptr<const AAX_CCollection> description;  // built on first need while started
};

ModuleState& state() {
    static ModuleState instance;  // freed when the module is unloaded
    return instance;
}

// The module's description, built once per startup; null with the failure in *result.
std::shared_ptr<const AAX_CCollection> description(AAX_Result* result) {
    ModuleState& s = state();
    std::lock_guard lock(s.mutex);
    *result = AAX_SUCCESS;
    if (s.startups == 0) {
        *result = AAX_ERROR_NOT_INITIALIZED;
        return nullptr;
    }
    if (!s.description) {
        auto collection = std::make_shared<AAX_CCollection>();
        *result = GetEffectDescriptions(collection.get());
        if (*result != AAX_SUCCESS) return nullptr;
        s.description = std::move(collection);
    }
    return s.description;
}

class PluginDefinition final : public AAX_CRefCounted<AAX_IPluginDefinition> {
public:
    explicit PluginDefinition(std::shared_ptr<const AAX_CCollection> collection)
        : mCollection(std::move(collection)) {}
    const AAX_CollectionRecord& Description() const override { return mCollection->Record(); }

private:
    std::shared_ptr<const AAX_CCollection> mCollection;
};

class ComponentDefinition final : public AAX_CRefCounted<AAX_IComponentDefinition> {
public:
    ComponentDefinition(std::shared_ptr<const AAX_CCollection> collection,
                        const AAX_EffectRecord& effect, uint32_t index)
        : mCollection(std::move(collection)), mEffect(effect), mIndex(index) {}
    const AAX_EffectRecord& Effect() const override { return mEffect; }
    const AAX_ComponentRecord& Component() const override { return mEffect.components[mIndex]; }
    uint32_t ComponentIndex() const override { return mIndex; }

private:
    std::shared_ptr<const AAX_CCollection> mCollection;  // keeps mEffect alive
    const AAX_EffectRecord& mEffect;
    uint32_t mIndex;
};

class MessageLoop final : public AAX_CRefCounted<AAX_IMessageLoop> {
public:
    int32_t PumpMessages() override { return win::pumpMessages(); }
    int64_t MillisecondsUntilNextTimer() override { return win::millisecondsUntilNextTimer(); }
    int32_t GetEventDescriptors(int32_t* descriptors, int32_t capacity) override {
        return win::eventDescriptors(descriptors, capacity);
    }
    void SetQuitRequest(const std::atomic<int32_t>* request) override {
        win::setQuitRequest(request);
    }
};

AAX_IUnknown* createMessageLoop() { return new (std::nothrow) MessageLoop; }

class ClassFactory final : public AAX_CRefCounted<AAX_IClassFactory> {
public:
    explicit ClassFactory(AAX_CCreateProc create) : mCreate(create) {}
    // A create procedure that throws made no object: no exception reaches the host.
    AAX_Result CreateInstance(AAX_IID iid, void** out) override {
        if (out == nullptr) return AAX_ERROR_NULL_ARGUMENT;
        *out = nullptr;
        AAX_IUnknown* made = nullptr;
        try {
            made = mCreate();
        } catch (...) {
            return AAX_ERROR_NULL_OBJECT;
        }
        if (made == nullptr) return AAX_ERROR_NULL_OBJECT;
        const AAX_Result result = made->QueryInterface(iid, out);
        made->Release();
        return result;
    }

private:
    AAX_CCreateProc mCreate;
};

bool started() {
    ModuleState& s = state();
    std::lock_guard lock(s.mutex);
    return s.startups > 0;
}

}  // namespace

// No exception leaves an entry point: the host calling them is not C++. A failure inside (the
// description running out of memory, or the product's GetEffectDescriptions throwing) is answered
// as an object that could not be made, with every out parameter null.

AAX_Result ACFStartup(AAX_IUnknown*) try {
    ModuleState& s = state();
    std::lock_guard lock(s.mutex);
    ++s.startups;
    return AAX_SUCCESS;
} catch (...) {
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result ACFShutdown(AAX_IUnknown*) try {
    ModuleState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.startups == 0) return AAX_ERROR_NOT_INITIALIZED;
    if (--s.startups == 0) s.description.reset();
    return AAX_SUCCESS;
} catch (...) {
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result ACFRegisterPlugin(AAX_IUnknown*, AAX_IPluginDefinition** definition) try {
    if (definition == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *definition = nullptr;
    AAX_Result result = AAX_SUCCESS;
    auto collection = description(&result);
    if (!collection) return result;
    *definition = new (std::nothrow) PluginDefinition(std::move(collection));
    return *definition ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
} catch (...) {
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result ACFRegisterComponent(AAX_IUnknown*, uint32_t index,
                                AAX_IComponentDefinition** definition) try {
    if (definition == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *definition = nullptr;
    AAX_Result result = AAX_SUCCESS;
    auto collection = description(&result);
    if (!collection) return result;
    for (const AAX_EffectRecord& effect : collection->Record().effects) {
        if (index < effect.components.size()) {
            *definition = new (std::nothrow) ComponentDefinition(collection, effect, index);
            return *definition ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
        }
        index -= static_cast<uint32_t>(effect.components.size());
    }
    return AAX_ERROR_BAD_INDEX;
} catch (...) {
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result ACFGetClassFactory(AAX_IUnknown*, const AAX_SClassID* classID,
                              AAX_IClassFactory** factory) try {
    if (factory == nullptr || classID == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *factory = nullptr;
    AAX_CCreateProc create = nullptr;
    if (classID->effectID == nullptr || *classID->effectID == '\0') {
        if (!started()) return AAX_ERROR_NOT_INITIALIZED;
        if (classID->procID == AAX_eProcPtrID_MessageLoop) create = createMessageLoop;
    } else {
        AAX_Result result = AAX_SUCCESS;
        auto collection = description(&result);
        if (!collection) return result;
        if (const AAX_EffectRecord* effect = collection->Record().effect(classID->effectID))
            create = effect->createProc(static_cast<AAX_EProcPtrID>(classID->procID));
    }
    if (create == nullptr) return AAX_ERROR_BAD_INDEX;
    *factory = new (std::nothrow) ClassFactory(create);
    return *factory ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
} catch (...) {
    return AAX_ERROR_NULL_OBJECT;
}

AAX_Result ACFCanUnloadNow(AAX_IUnknown*) {
    return AAX_LiveObjectCount() == 0 ? AAX_SUCCESS : ACF_OBJECTS_ALIVE;
}
