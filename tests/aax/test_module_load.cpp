// The built module as a host sees it: loaded with dlopen, only the entry points exported, the
// description walked, an instance created through its class factory and driven, the module's
// own timers pumped through its message loop, and nothing left alive at the end.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/aax/AAXEffectParameters.h"
#include "platform/aax/AAXModule.h"
#include "platform/win/Timer.h"
#include "platform_aax/FakeController.h"

namespace {

class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept mapped after dlclose: the module's process-wide services (timer table, resource
        // tables, preference store) live until the process ends, and stay reachable that way.
        handle_ = ::dlopen(QUAVORINE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(handle_, nullptr) << ::dlerror();
        startup_ = entry<ACFStartupProc>("ACFStartup");
        shutdown_ = entry<ACFShutdownProc>("ACFShutdown");
        registerPlugin_ = entry<ACFRegisterPluginProc>("ACFRegisterPlugin");
        registerComponent_ = entry<ACFRegisterComponentProc>("ACFRegisterComponent");
        classFactory_ = entry<ACFGetClassFactoryProc>("ACFGetClassFactory");
        canUnload_ = entry<ACFCanUnloadNowProc>("ACFCanUnloadNow");
        ASSERT_EQ(startup_(nullptr), AAX_SUCCESS);
    }
    void TearDown() override {
        if (!handle_) return;
        EXPECT_EQ(canUnload_(nullptr), AAX_SUCCESS);
        EXPECT_EQ(shutdown_(nullptr), AAX_SUCCESS);
        ::dlclose(handle_);
    }
    template <typename T>
    T entry(const char* name) {
        void* symbol = ::dlsym(handle_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<T>(symbol);
    }

    void* handle_ = nullptr;
    ACFStartupProc startup_ = nullptr;
    ACFShutdownProc shutdown_ = nullptr;
    ACFRegisterPluginProc registerPlugin_ = nullptr;
    ACFRegisterComponentProc registerComponent_ = nullptr;
    ACFGetClassFactoryProc classFactory_ = nullptr;
    ACFCanUnloadNowProc canUnload_ = nullptr;
};

TEST_F(LoadedModule, ExportsOnlyTheEntryPoints) {
    for (const char* name : kACFEntryPointNames) EXPECT_NE(::dlsym(handle_, name), nullptr) << name;
    for (const char* hidden :
         {"GetEffectDescriptions", "_Z21GetEffectDescriptionsP15AAX_ICollection",
          "_Z20createEffectInstancePFlP7AEffectiilPvfE", "_ZN3win12pumpMessagesEv",
          "_Z19AAXWrap_RenderAudioPKP13RenderContextPKv"})
        EXPECT_EQ(::dlsym(handle_, hidden), nullptr) << hidden;
}

TEST_F(LoadedModule, DescribesTwoComponents) {
    AAX_Ref<AAX_IPluginDefinition> definition;
    ASSERT_EQ(registerPlugin_(nullptr, definition.put()), AAX_SUCCESS);
    const AAX_CollectionRecord& description = definition->Description();
    ASSERT_EQ(description.effects.size(), 1u);
    EXPECT_EQ(description.effects[0].names.at(0), "Quavorine");
    EXPECT_EQ(description.manufacturerName, "Brindlex");
    for (uint32_t i = 0; i < 2; ++i) {
        AAX_Ref<AAX_IComponentDefinition> component;
        ASSERT_EQ(registerComponent_(nullptr, i, component.put()), AAX_SUCCESS);
        EXPECT_NE(component->Component().processProc, nullptr);
    }
    AAX_Ref<AAX_IComponentDefinition> none;
    EXPECT_EQ(registerComponent_(nullptr, 2, none.put()), AAX_ERROR_BAD_INDEX);
    EXPECT_EQ(canUnload_(nullptr), ACF_OBJECTS_ALIVE);
}

TEST_F(LoadedModule, CreatesAndDrivesAnInstance) {
    std::string effectID;
    {
        AAX_Ref<AAX_IPluginDefinition> definition;
        ASSERT_EQ(registerPlugin_(nullptr, definition.put()), AAX_SUCCESS);
        effectID = definition->Description().effects.at(0).identifier;
    }
    const AAX_SClassID parametersClass{effectID.c_str(), AAX_eProcPtrID_Create_EffectParameters};
    const AAX_SClassID loopClass{nullptr, AAX_eProcPtrID_MessageLoop};
    AAX_Ref<AAX_IClassFactory> factory, loopFactory;
    ASSERT_EQ(classFactory_(nullptr, &parametersClass, factory.put()), AAX_SUCCESS);
    ASSERT_EQ(classFactory_(nullptr, &loopClass, loopFactory.put()), AAX_SUCCESS);
    AAX_Ref<AAX_IMessageLoop> loop;
    ASSERT_EQ(loopFactory->CreateInstance(AAX_IMessageLoop::kIID, loop.putVoid()), AAX_SUCCESS);
    EXPECT_EQ(loop->MillisecondsUntilNextTimer(), -1);

    AAX_Ref<AAX_IEffectParameters> instance;
    ASSERT_EQ(factory->CreateInstance(AAX_IEffectParameters::kIID, instance.putVoid()),
              AAX_SUCCESS);
    // The instance timer runs in the module's own message loop, not in this program's.
    EXPECT_GE(loop->MillisecondsUntilNextTimer(), 0);
    EXPECT_EQ(win::millisecondsUntilNextTimer(), -1);

    FakeController controller;
    controller.echoTo = instance.get();
    ASSERT_EQ(instance->Initialize(&controller), AAX_SUCCESS);
    int32_t count = 0;
    instance->GetNumberOfParameters(&count);
    EXPECT_EQ(count, 155);
    AAX_CString text;
    EXPECT_EQ(instance->GetParameterStringFromValue("\x26"
                                                    "dl ",
                                                    1.0, 32, &text),
              AAX_SUCCESS);  // kFreq
    EXPECT_EQ(text, "22.0 kHz");
    EXPECT_EQ(instance->UpdateParameterNormalizedValue("nope", 1.0, AAX_eUpdateSource_Parameter),
              -20001);

    uint32_t size = 0;
    ASSERT_EQ(instance->GetChunkSize(AAX_FourCC("QVBX"), &size), AAX_SUCCESS);
    EXPECT_GT(size, 0u);

    instance->Uninitialize();
    instance.reset();
    EXPECT_EQ(loop->MillisecondsUntilNextTimer(), -1);  // the last instance stopped the timer
    loop.reset();
    factory.reset();
    loopFactory.reset();
}

}  // namespace
