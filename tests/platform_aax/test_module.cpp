// The module entry points, with a small description of this program's own (the module side of
// the entry points calls GetEffectDescriptions of the binary it is linked into).
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/aax/AAXEffectParameters.h"
#include "platform/aax/AAXGUI.h"
#include "platform/aax/AAXModule.h"
#include "platform/win/TickCount.h"
#include "platform/win/Timer.h"

namespace {

AAX_Result describeResult = AAX_SUCCESS;
int describeCalls = 0;
bool refuseCreate = false;
bool describeThrows = false;
bool createThrows = false;

// Adds nothing of its own, so the tests exercise the reference counting and interface lookup it
// inherits.
class Instance final : public AAX_CEffectParameters {};

AAX_IUnknown* createInstance() {
    if (createThrows) throw std::runtime_error("no instance");
    return refuseCreate ? nullptr : new Instance;
}
void render(RenderContext* const[], const void*) {}

}  // namespace

AAX_Result GetEffectDescriptions(AAX_ICollection* collection) {
    ++describeCalls;
    if (describeThrows) throw std::bad_alloc();
    if (describeResult != AAX_SUCCESS) return describeResult;
    for (const char* id : {"org.example.first", "org.example.second"}) {
        AAX_IEffectDescriptor* effect = collection->NewDescriptor();
        effect->AddName(id);
        AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
        for (int32_t stem : {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo}) {
            component->Clear();
            component->AddAudioIn(0);
            AAX_IPropertyMap* map = component->NewPropertyMap();
            map->AddProperty(AAX_eProperty_InputStemFormat, stem);
            component->AddProcessProc_Native(render, map);
            effect->AddComponent(component);
        }
        effect->AddProcPtr(createInstance, AAX_eProcPtrID_Create_EffectParameters);
        collection->AddEffect(id, effect);
    }
    collection->SetManufacturerName("Maker");
    return AAX_SUCCESS;
}

namespace {

class AAXModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        describeResult = AAX_SUCCESS;
        describeCalls = 0;
        refuseCreate = false;
        describeThrows = false;
        createThrows = false;
        ASSERT_EQ(ACFCanUnloadNow(nullptr), AAX_SUCCESS);
        ASSERT_EQ(ACFStartup(nullptr), AAX_SUCCESS);
    }
    void TearDown() override {
        EXPECT_EQ(ACFShutdown(nullptr), AAX_SUCCESS);
        EXPECT_EQ(ACFCanUnloadNow(nullptr), AAX_SUCCESS);
    }
};

TEST(AAXModule, EntryPointsNeedAStartup) {
    AAX_IPluginDefinition* definition = nullptr;
    AAX_IComponentDefinition* component = nullptr;
    AAX_IClassFactory* factory = nullptr;
    const AAX_SClassID loop{nullptr, AAX_eProcPtrID_MessageLoop};
    EXPECT_EQ(ACFShutdown(nullptr), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(ACFRegisterPlugin(nullptr, &definition), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(ACFRegisterComponent(nullptr, 0, &component), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(ACFGetClassFactory(nullptr, &loop, &factory), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(definition, nullptr);
    EXPECT_EQ(ACFCanUnloadNow(nullptr), AAX_SUCCESS);
}

TEST_F(AAXModuleTest, RegisterPluginDescribesOncePerStartup) {
    AAX_Ref<AAX_IPluginDefinition> a, b;
    EXPECT_EQ(ACFRegisterPlugin(nullptr, a.put()), AAX_SUCCESS);
    EXPECT_EQ(ACFRegisterPlugin(nullptr, b.put()), AAX_SUCCESS);
    EXPECT_EQ(describeCalls, 1);
    const AAX_CollectionRecord& r = a->Description();
    ASSERT_EQ(r.effects.size(), 2u);
    EXPECT_EQ(r.effects[1].identifier, "org.example.second");
    EXPECT_EQ(r.manufacturerName, "Maker");
    EXPECT_EQ(ACFRegisterPlugin(nullptr, nullptr), AAX_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(ACFCanUnloadNow(nullptr), ACF_OBJECTS_ALIVE);
    a.reset();
    b.reset();
    EXPECT_EQ(ACFCanUnloadNow(nullptr), AAX_SUCCESS);
}

TEST_F(AAXModuleTest, AFailedDescriptionIsAnsweredAndRetried) {
    describeResult = AAX_ERROR_NULL_OBJECT;
    AAX_Ref<AAX_IPluginDefinition> definition;
    EXPECT_EQ(ACFRegisterPlugin(nullptr, definition.put()), AAX_ERROR_NULL_OBJECT);
    EXPECT_FALSE(definition);
    describeResult = AAX_SUCCESS;
    EXPECT_EQ(ACFRegisterPlugin(nullptr, definition.put()), AAX_SUCCESS);
    EXPECT_EQ(describeCalls, 2);
}

// An exception inside the module never reaches the host: the entry point answers a failure, its
// out parameter stays null, and the next call works.
TEST_F(AAXModuleTest, ExceptionsStayInsideTheEntryPoints) {
    describeThrows = true;
    AAX_Ref<AAX_IPluginDefinition> definition;
    EXPECT_EQ(ACFRegisterPlugin(nullptr, definition.put()), AAX_ERROR_NULL_OBJECT);
    EXPECT_FALSE(definition);
    AAX_Ref<AAX_IComponentDefinition> component;
    EXPECT_EQ(ACFRegisterComponent(nullptr, 0, component.put()), AAX_ERROR_NULL_OBJECT);
    EXPECT_FALSE(component);
    const AAX_SClassID id{"org.example.first", AAX_eProcPtrID_Create_EffectParameters};
    AAX_Ref<AAX_IClassFactory> factory;
    EXPECT_EQ(ACFGetClassFactory(nullptr, &id, factory.put()), AAX_ERROR_NULL_OBJECT);
    EXPECT_FALSE(factory);

    describeThrows = false;
    ASSERT_EQ(ACFGetClassFactory(nullptr, &id, factory.put()), AAX_SUCCESS);
    const int32_t before = AAX_LiveObjectCount();
    createThrows = true;
    AAX_Ref<AAX_IEffectParameters> parameters;
    EXPECT_EQ(factory->CreateInstance(AAX_IEffectParameters::kIID, parameters.putVoid()),
              AAX_ERROR_NULL_OBJECT);
    EXPECT_FALSE(parameters);
    EXPECT_EQ(AAX_LiveObjectCount(), before);
    createThrows = false;
    EXPECT_EQ(factory->CreateInstance(AAX_IEffectParameters::kIID, parameters.putVoid()),
              AAX_SUCCESS);
}

TEST_F(AAXModuleTest, ComponentsCountAcrossEffects) {
    const struct {
        uint32_t index;
        const char* effect;
        uint32_t component;
        int32_t stem;
    } cases[] = {{0, "org.example.first", 0, AAX_eStemFormat_Mono},
                 {1, "org.example.first", 1, AAX_eStemFormat_Stereo},
                 {3, "org.example.second", 1, AAX_eStemFormat_Stereo}};
    for (const auto& c : cases) {
        AAX_Ref<AAX_IComponentDefinition> definition;
        ASSERT_EQ(ACFRegisterComponent(nullptr, c.index, definition.put()), AAX_SUCCESS) << c.index;
        EXPECT_EQ(definition->Effect().identifier, c.effect);
        EXPECT_EQ(definition->ComponentIndex(), c.component);
        EXPECT_EQ(definition->Component().properties->find(AAX_eProperty_InputStemFormat), c.stem);
    }
    AAX_Ref<AAX_IComponentDefinition> none;
    EXPECT_EQ(ACFRegisterComponent(nullptr, 4, none.put()), AAX_ERROR_BAD_INDEX);
}

TEST_F(AAXModuleTest, ClassFactoriesCreateCountedObjects) {
    const AAX_SClassID id{"org.example.second", AAX_eProcPtrID_Create_EffectParameters};
    AAX_Ref<AAX_IClassFactory> factory;
    ASSERT_EQ(ACFGetClassFactory(nullptr, &id, factory.put()), AAX_SUCCESS);
    const int32_t before = AAX_LiveObjectCount();

    AAX_Ref<AAX_IEffectParameters> parameters;
    ASSERT_EQ(factory->CreateInstance(AAX_IEffectParameters::kIID, parameters.putVoid()),
              AAX_SUCCESS);
    EXPECT_EQ(AAX_LiveObjectCount(), before + 1);
    EXPECT_EQ(parameters->AddRef(), 2u);
    EXPECT_EQ(parameters->Release(), 1u);
    AAX_Ref<AAX_IUnknown> unknown;
    EXPECT_EQ(parameters->QueryInterface(AAX_IID_Unknown, unknown.putVoid()), AAX_SUCCESS);
    AAX_Ref<AAX_IEffectGUI> gui;
    EXPECT_EQ(parameters->QueryInterface(AAX_IEffectGUI::kIID, gui.putVoid()),
              AAX_ERROR_NO_INTERFACE);
    EXPECT_FALSE(gui);
    unknown.reset();
    parameters.reset();
    EXPECT_EQ(AAX_LiveObjectCount(), before);

    // An interface the object does not offer: nothing is left alive.
    EXPECT_EQ(factory->CreateInstance(AAX_IEffectGUI::kIID, gui.putVoid()), AAX_ERROR_NO_INTERFACE);
    EXPECT_EQ(AAX_LiveObjectCount(), before);
    refuseCreate = true;
    EXPECT_EQ(factory->CreateInstance(AAX_IEffectParameters::kIID, parameters.putVoid()),
              AAX_ERROR_NULL_OBJECT);

    const AAX_SClassID unknownProc{"org.example.second", AAX_eProcPtrID_Create_EffectGUI};
    const AAX_SClassID unknownEffect{"org.example.third", AAX_eProcPtrID_Create_EffectParameters};
    AAX_Ref<AAX_IClassFactory> none;
    EXPECT_EQ(ACFGetClassFactory(nullptr, &unknownProc, none.put()), AAX_ERROR_BAD_INDEX);
    EXPECT_EQ(ACFGetClassFactory(nullptr, &unknownEffect, none.put()), AAX_ERROR_BAD_INDEX);
    EXPECT_EQ(ACFGetClassFactory(nullptr, nullptr, none.put()), AAX_ERROR_NULL_ARGUMENT);
}

TEST_F(AAXModuleTest, StartupsNest) {
    EXPECT_EQ(ACFStartup(nullptr), AAX_SUCCESS);
    EXPECT_EQ(ACFShutdown(nullptr), AAX_SUCCESS);
    AAX_Ref<AAX_IPluginDefinition> definition;
    EXPECT_EQ(ACFRegisterPlugin(nullptr, definition.put()), AAX_SUCCESS);
}

int ticks = 0;
// Kept at namespace scope so that the lambda passed as the tick source can read it without a
// capture.
uint64_t now = 1000;
void countTick(win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { ++ticks; }

TEST_F(AAXModuleTest, MessageLoopPumpsTheModulesTimers) {
    win::ScopedTickSource clock([] { return now; });
    const AAX_SClassID id{"", AAX_eProcPtrID_MessageLoop};
    AAX_Ref<AAX_IClassFactory> factory;
    ASSERT_EQ(ACFGetClassFactory(nullptr, &id, factory.put()), AAX_SUCCESS);
    AAX_Ref<AAX_IMessageLoop> loop;
    ASSERT_EQ(factory->CreateInstance(AAX_IMessageLoop::kIID, loop.putVoid()), AAX_SUCCESS);
    EXPECT_EQ(loop->MillisecondsUntilNextTimer(), -1);
    const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 10, countTick);
    EXPECT_EQ(loop->MillisecondsUntilNextTimer(), 10);
    now += 10;
    EXPECT_EQ(loop->PumpMessages(), 1);
    EXPECT_EQ(ticks, 1);
    win::KillTimer(nullptr, timer);
}

// A host's view container that counts its references.
class Container final : public AAX_CRefCounted<AAX_IViewContainer> {
public:
    int32_t GetType() override { return AAX_eViewContainer_Type_NativeWindow; }
    void* GetPtr() override { return this; }
    AAX_Result GetModifiers(uint32_t* modifiers) override {
        *modifiers = AAX_eModifiers_Shift;
        return AAX_SUCCESS;
    }
    AAX_Result SetViewSize(const AAX_Point& s) override {
        size = s;
        return AAX_SUCCESS;
    }
    AAX_Result HandleParameterMouseDown(AAX_CParamID, uint32_t) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseDrag(AAX_CParamID, uint32_t) override {
        return AAX_ERROR_UNIMPLEMENTED;
    }
    AAX_Result HandleParameterMouseUp(AAX_CParamID, uint32_t) override {
        return AAX_ERROR_UNIMPLEMENTED;
    }
    AAX_Point size;
};

TEST(AAXViewContainer, WrapperHoldsAReferenceAndForwards) {
    Container* container = new Container;
    {
        AAX_VViewContainer wrapper(container);
        EXPECT_TRUE(wrapper.IsValid());
        EXPECT_EQ(container->ReferenceCount(), 2u);
        EXPECT_EQ(wrapper.GetType(), AAX_eViewContainer_Type_NativeWindow);
        EXPECT_EQ(wrapper.GetPtr(), container);
        uint32_t modifiers = 0;
        EXPECT_EQ(wrapper.GetModifiers(&modifiers), AAX_SUCCESS);
        EXPECT_EQ(modifiers, AAX_eModifiers_Shift);
        EXPECT_EQ(wrapper.SetViewSize({575.0f, 776.0f}), AAX_SUCCESS);
        EXPECT_EQ(container->size.vert, 575.0f);
        EXPECT_EQ(wrapper.HandleParameterMouseUp("x", 0), AAX_ERROR_UNIMPLEMENTED);
    }
    EXPECT_EQ(container->ReferenceCount(), 1u);
    container->Release();

    AAX_VViewContainer empty(nullptr);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetType(), AAX_eViewContainer_Type_Null);
    EXPECT_EQ(empty.GetPtr(), nullptr);
    EXPECT_EQ(empty.HandleParameterMouseDown("x", 0), AAX_ERROR_NULL_OBJECT);
}

}  // namespace
