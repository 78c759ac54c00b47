#pragma once
// The plug-in description: what a module tells its host about its effects. The module fills it
// through the descriptor interfaces (a collection of effects, each with components, create
// procedures, resources and meters; property maps on effects, components and meters); the host
// reads the records the descriptors build. Descriptors and property maps belong to the collection
// that made them and live as long as it does.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/aax/AAXConstants.h"
#include "platform/aax/AAXUnknown.h"

struct RenderContext;

// The native process procedure of a component: the render contexts of one or more instances, as
// an array of pointers from begin up to (not including) end.
using AAX_CProcessProc = void (*)(RenderContext* const instancesBegin[], const void* instancesEnd);
// A create procedure: a new object with one reference, or null when it cannot be made.
using AAX_CCreateProc = AAX_IUnknown* (*)();

// ---------------------------------------------------------------------------- records

struct AAX_PropertyRecord {
    // Entries in the order they were first added; adding an id again replaces its value in place.
    std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> entries;

    std::optional<AAX_CPropertyValue> find(AAX_EProperty id) const;
};

struct AAX_FieldRecord {
    AAX_CFieldIndex index = 0;
    AAX_EFieldKind kind = AAX_eFieldKind_AudioIn;
    std::string name;                                           // MIDI nodes
    AAX_EMIDINodeType nodeType = AAX_eMIDINodeType_LocalInput;  // MIDI nodes
    uint32_t channelMask = 0;                                   // MIDI nodes
    int32_t dataSize = 0;                                       // private data: bytes of the cell
    std::vector<AAX_CTypeID> meters;                            // meters
};

struct AAX_ComponentRecord {
    std::vector<AAX_FieldRecord> fields;  // in the order declared
    // Set together by AddProcessProc_Native: the process procedure and its properties.
    AAX_CProcessProc processProc = nullptr;
    std::optional<AAX_PropertyRecord> properties;

    const AAX_FieldRecord* field(AAX_CFieldIndex index) const;
};

struct AAX_ProcRecord {
    AAX_EProcPtrID id = AAX_eProcPtrID_Create_EffectParameters;
    AAX_CCreateProc create = nullptr;
};

struct AAX_ResourceRecord {
    AAX_EResourceType type = AAX_eResourceType_PageTable;
    std::string name;
};

struct AAX_MeterRecord {
    AAX_CTypeID id = 0;
    std::string name;
    AAX_PropertyRecord properties;
};

struct AAX_EffectRecord {
    std::string identifier;  // set when the effect is added to a collection
    std::vector<std::string> names;
    uint32_t categories = AAX_ePlugInCategory_None;  // the bits of every AddCategory
    std::optional<AAX_PropertyRecord> properties;
    std::vector<AAX_ComponentRecord> components;
    std::vector<AAX_ProcRecord> procs;
    std::vector<AAX_ResourceRecord> resources;
    std::vector<AAX_MeterRecord> meters;

    AAX_CCreateProc createProc(AAX_EProcPtrID id) const;
};

struct AAX_CollectionRecord {
    std::vector<AAX_EffectRecord> effects;
    std::string manufacturerName;
    std::vector<std::string> packageNames;
    uint32_t packageVersion = 0;

    const AAX_EffectRecord* effect(std::string_view identifier) const;
};

// ---------------------------------------------------------------------------- interfaces

class AAX_IPropertyMap {
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual AAX_Result AddProperty(AAX_EProperty id, AAX_CPropertyValue value) = 0;
    // False when the map has no such entry.
    virtual bool GetProperty(AAX_EProperty id, AAX_CPropertyValue* value) const = 0;
};

class AAX_IComponentDescriptor {
public:
    virtual ~AAX_IComponentDescriptor() = default;
    // Forgets every field, the process procedure and its properties.
    virtual AAX_Result Clear() = 0;
    // Field declarations: each index once (AAX_ERROR_DUPLICATE), 0 and above (AAX_ERROR_BAD_INDEX).
    virtual AAX_Result AddAudioIn(AAX_CFieldIndex index) = 0;
    virtual AAX_Result AddAudioOut(AAX_CFieldIndex index) = 0;
    virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex index) = 0;
    virtual AAX_Result AddSampleRate(AAX_CFieldIndex index) = 0;
    virtual AAX_Result AddClock(AAX_CFieldIndex index) = 0;
    virtual AAX_Result AddSideChainIn(AAX_CFieldIndex index) = 0;
    virtual AAX_Result AddMIDINode(AAX_CFieldIndex index, AAX_EMIDINodeType type, const char* name,
                                   uint32_t channelMask) = 0;
    // A cell of size bytes per instance that the host keeps and that the effect-parameters
    // object fills through ResetFieldData.
    virtual AAX_Result AddPrivateData(AAX_CFieldIndex index, int32_t size) = 0;
    virtual AAX_Result AddMeters(AAX_CFieldIndex index, const AAX_CTypeID* ids, uint32_t count) = 0;
    // A new, empty map owned by this descriptor's collection; null when none can be made.
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    // The component's native process procedure with the component's properties (copied).
    virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc,
                                             AAX_IPropertyMap* properties) = 0;
};

class AAX_IEffectDescriptor {
public:
    virtual ~AAX_IEffectDescriptor() = default;
    // A new, empty component descriptor; null when none can be made.
    virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
    // Appends a copy of what the component descriptor holds now.
    virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
    virtual AAX_Result AddName(const char* name) = 0;
    virtual AAX_Result AddCategory(uint32_t category) = 0;
    virtual AAX_Result AddProcPtr(AAX_CCreateProc proc, AAX_EProcPtrID id) = 0;
    virtual AAX_IPropertyMap* NewPropertyMap() = 0;
    // The effect's own properties (copied).
    virtual AAX_Result SetProperties(AAX_IPropertyMap* properties) = 0;
    virtual AAX_Result AddResourceInfo(AAX_EResourceType type, const char* name) = 0;
    virtual AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name,
                                           AAX_IPropertyMap* properties) = 0;
};

class AAX_ICollection {
public:
    virtual ~AAX_ICollection() = default;
    // A new, empty effect descriptor; null when none can be made.
    virtual AAX_IEffectDescriptor* NewDescriptor() = 0;
    // Appends a copy of what the descriptor holds now under the identifier (unique).
    virtual AAX_Result AddEffect(const char* identifier, AAX_IEffectDescriptor* descriptor) = 0;
    virtual AAX_Result SetManufacturerName(const char* name) = 0;
    virtual AAX_Result AddPackageName(const char* name) = 0;
    virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
};

// ---------------------------------------------------------------------------- the library's own

enum class AAX_EDescriptorKind { EffectDescriptor, ComponentDescriptor, PropertyMap };
// Asked before each new descriptor or map; false refuses it (the New call answers null). Hosts
// that validate a module, and tests, use it to see how a description copes with refusals.
using AAX_CAllocationFilter = std::function<bool(AAX_EDescriptorKind)>;

class AAX_CPropertyMap final : public AAX_IPropertyMap {
public:
    AAX_Result AddProperty(AAX_EProperty id, AAX_CPropertyValue value) override;
    bool GetProperty(AAX_EProperty id, AAX_CPropertyValue* value) const override;
    const AAX_PropertyRecord& Record() const { return mRecord; }

private:
    AAX_PropertyRecord mRecord;
};

class AAX_CCollection;

class AAX_CComponentDescriptor final : public AAX_IComponentDescriptor {
public:
    explicit AAX_CComponentDescriptor(AAX_CCollection& owner) : mOwner(owner) {}
    AAX_Result Clear() override;
    AAX_Result AddAudioIn(AAX_CFieldIndex index) override;
    AAX_Result AddAudioOut(AAX_CFieldIndex index) override;
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex index) override;
    AAX_Result AddSampleRate(AAX_CFieldIndex index) override;
    AAX_Result AddClock(AAX_CFieldIndex index) override;
    AAX_Result AddSideChainIn(AAX_CFieldIndex index) override;
    AAX_Result AddMIDINode(AAX_CFieldIndex index, AAX_EMIDINodeType type, const char* name,
                           uint32_t channelMask) override;
    AAX_Result AddPrivateData(AAX_CFieldIndex index, int32_t size) override;
    AAX_Result AddMeters(AAX_CFieldIndex index, const AAX_CTypeID* ids, uint32_t count) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties) override;
    const AAX_ComponentRecord& Record() const { return mRecord; }

private:
    AAX_Result addField(AAX_FieldRecord field);

    AAX_CCollection& mOwner;
    AAX_ComponentRecord mRecord;
};

class AAX_CEffectDescriptor final : public AAX_IEffectDescriptor {
public:
    explicit AAX_CEffectDescriptor(AAX_CCollection& owner) : mOwner(owner) {}
    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(uint32_t category) override;
    AAX_Result AddProcPtr(AAX_CCreateProc proc, AAX_EProcPtrID id) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties(AAX_IPropertyMap* properties) override;
    AAX_Result AddResourceInfo(AAX_EResourceType type, const char* name) override;
    AAX_Result AddMeterDescription(AAX_CTypeID id, const char* name,
                                   AAX_IPropertyMap* properties) override;
    const AAX_EffectRecord& Record() const { return mRecord; }

private:
    AAX_CCollection& mOwner;
    AAX_EffectRecord mRecord;
};

class AAX_CCollection final : public AAX_ICollection {
public:
    explicit AAX_CCollection(AAX_CAllocationFilter filter = {});
    ~AAX_CCollection() override;
    AAX_CCollection(const AAX_CCollection&) = delete;
    AAX_CCollection& operator=(const AAX_CCollection&) = delete;

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* identifier, AAX_IEffectDescriptor* descriptor) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(uint32_t version) override;

    const AAX_CollectionRecord& Record() const { return mRecord; }

    // Used by the descriptors: new objects that this collection owns, or null when refused.
    AAX_CComponentDescriptor* newComponent();
    AAX_CPropertyMap* newPropertyMap();

private:
    bool allowed(AAX_EDescriptorKind kind) const { return !mFilter || mFilter(kind); }

    AAX_CAllocationFilter mFilter;
    AAX_CollectionRecord mRecord;
    std::vector<std::unique_ptr<AAX_CEffectDescriptor>> mEffects;
    std::vector<std::unique_ptr<AAX_CComponentDescriptor>> mComponents;
    std::vector<std::unique_ptr<AAX_CPropertyMap>> mMaps;
};
