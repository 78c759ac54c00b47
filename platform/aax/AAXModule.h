#pragma once
// The module's entry points and the objects behind them. A host loads the module, calls
// ACFStartup, reads the description (ACFRegisterPlugin, ACFRegisterComponent), makes objects
// through class factories (ACFGetClassFactory) or the create procedures of the description,
// releases everything, asks ACFCanUnloadNow, calls ACFShutdown and unloads. The module side of
// these entry points (module/AAXModule.cpp) is library code that every module links; it asks the
// product for its description through GetEffectDescriptions.

#include <atomic>
#include <cstdint>

#include "platform/aax/AAXConstants.h"
#include "platform/aax/AAXDescriptions.h"
#include "platform/aax/AAXUnknown.h"

// The module's description, as GetEffectDescriptions made it.
class AAX_IPluginDefinition : public AAX_IUnknown {
public:
    static constexpr AAX_IID kIID = AAX_IID_PluginDefinition;
    // Valid as long as this object lives.
    virtual const AAX_CollectionRecord& Description() const = 0;
};

// One component of one effect of the module.
class AAX_IComponentDefinition : public AAX_IUnknown {
public:
    static constexpr AAX_IID kIID = AAX_IID_ComponentDefinition;
    // Both valid as long as this object lives.
    virtual const AAX_EffectRecord& Effect() const = 0;
    virtual const AAX_ComponentRecord& Component() const = 0;
    virtual uint32_t ComponentIndex() const = 0;  // in the effect's list
};

class AAX_IClassFactory : public AAX_IUnknown {
public:
    static constexpr AAX_IID kIID = AAX_IID_ClassFactory;
    // A new object of the class, asked for interface iid (*out holds one reference). The create
    // procedure's failure gives AAX_ERROR_NULL_OBJECT.
    virtual AAX_Result CreateInstance(AAX_IID iid, void** out) = 0;
};

// The module's thread timers: they belong to the thread that started them and run while that
// thread pumps them here. A host pumps every module it has loaded, between render blocks and in
// its UI loop.
class AAX_IMessageLoop : public AAX_IUnknown {
public:
    static constexpr AAX_IID kIID = AAX_IID_MessageLoop;
    // Runs the calling thread's due timers of the module; answers the number of ticks delivered.
    virtual int32_t PumpMessages() = 0;
    // Milliseconds until the calling thread's next timer of the module is due, -1 when none.
    virtual int64_t MillisecondsUntilNextTimer() = 0;
    // The file descriptors the module's loop waits on for the calling thread (its window
    // system's connection, when the editor is in a window): a host polls them with its own and
    // pumps when one is readable. At most capacity are written; answers how many there are.
    virtual int32_t GetEventDescriptors(int32_t* descriptors, int32_t capacity) = 0;
    // A flag of the host's that asks the module to end its modal parts (pop-up menus, typing
    // fields, file dialogs) as their cancel does: a host raises it, from a signal handler if it
    // must, when it is to close the editor while one may be running. The module reads it at
    // every turn of a modal loop while it is handed over; null (as at first) withdraws it. The
    // flag must outlive its use.
    virtual void SetQuitRequest(const std::atomic<int32_t>* request) = 0;
};

// A class of the module: a create procedure of an effect (its identifier and the procedure's id),
// or, with a null or empty effect identifier and AAX_eProcPtrID_MessageLoop, the message loop.
struct AAX_SClassID {
    const char* effectID = nullptr;
    int32_t procID = 0;
};

#define AAX_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

// Every entry point takes the host's own object (may be null). Except ACFStartup and
// ACFCanUnloadNow they answer AAX_ERROR_NOT_INITIALIZED before ACFStartup and after the
// matching ACFShutdown; out parameters that are null give AAX_ERROR_NULL_ARGUMENT.
// Startups nest: the module is started until as many ACFShutdown calls as ACFStartup calls.
AAX_MODULE_EXPORT AAX_Result ACFStartup(AAX_IUnknown* host);
AAX_MODULE_EXPORT AAX_Result ACFShutdown(AAX_IUnknown* host);
// Describes the module (the product's GetEffectDescriptions); its failure result is answered and
// no definition is made.
AAX_MODULE_EXPORT AAX_Result ACFRegisterPlugin(AAX_IUnknown* host,
                                               AAX_IPluginDefinition** definition);
// Component index counts the components of all effects in order; past the last:
// AAX_ERROR_BAD_INDEX.
AAX_MODULE_EXPORT AAX_Result ACFRegisterComponent(AAX_IUnknown* host, uint32_t index,
                                                  AAX_IComponentDefinition** definition);
// Unknown class: AAX_ERROR_BAD_INDEX.
AAX_MODULE_EXPORT AAX_Result ACFGetClassFactory(AAX_IUnknown* host, const AAX_SClassID* classID,
                                                AAX_IClassFactory** factory);
// AAX_SUCCESS when no object of the module is alive, ACF_OBJECTS_ALIVE otherwise.
AAX_MODULE_EXPORT AAX_Result ACFCanUnloadNow(AAX_IUnknown* host);

// The entry points as a host finds them with dlsym.
using ACFStartupProc = AAX_Result (*)(AAX_IUnknown*);
using ACFShutdownProc = AAX_Result (*)(AAX_IUnknown*);
using ACFRegisterPluginProc = AAX_Result (*)(AAX_IUnknown*, AAX_IPluginDefinition**);
using ACFRegisterComponentProc = AAX_Result (*)(AAX_IUnknown*, uint32_t,
                                                AAX_IComponentDefinition**);
using ACFGetClassFactoryProc = AAX_Result (*)(AAX_IUnknown*, const AAX_SClassID*,
                                              AAX_IClassFactory**);
using ACFCanUnloadNowProc = AAX_Result (*)(AAX_IUnknown*);
inline constexpr const char* kACFEntryPointNames[] = {"ACFStartup",         "ACFShutdown",
                                                      "ACFRegisterPlugin",  "ACFRegisterComponent",
                                                      "ACFGetClassFactory", "ACFCanUnloadNow"};

// Provided by the product: fills the collection with the module's effects.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection);
