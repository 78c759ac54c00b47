#include "platform/aax/AAXDescriptions.h"

#include <algorithm>
#include <new>

// ---------------------------------------------------------------------------- records

std::optional<AAX_CPropertyValue> AAX_PropertyRecord::find(AAX_EProperty id) const {
    for (const auto& [key, value] : entries)
        if (key == id) return value;
    return std::nullopt;
}

const AAX_FieldRecord* AAX_ComponentRecord::field(AAX_CFieldIndex index) const {
    for (const AAX_FieldRecord& f : fields)
        if (f.index == index) return &f;
    return nullptr;
}

AAX_CCreateProc AAX_EffectRecord::createProc(AAX_EProcPtrID id) const {
    for (const AAX_ProcRecord& p : procs)
        if (p.id == id) return p.create;
    return nullptr;
}

const AAX_EffectRecord* AAX_CollectionRecord::effect(std::string_view identifier) const {
    for (const AAX_EffectRecord& e : effects)
        if (e.identifier == identifier) return &e;
    return nullptr;
}

// ---------------------------------------------------------------------------- property map

AAX_Result AAX_CPropertyMap::AddProperty(AAX_EProperty id, AAX_CPropertyValue value) {
    for (auto& entry : mRecord.entries)
        if (entry.first == id) {
            entry.second = value;
            return AAX_SUCCESS;
        }
    mRecord.entries.emplace_back(id, value);
    return AAX_SUCCESS;
}

bool AAX_CPropertyMap::GetProperty(AAX_EProperty id, AAX_CPropertyValue* value) const {
    const auto found = mRecord.find(id);
    if (!found) return false;
    if (value) *value = *found;
    return true;
}

namespace {
AAX_FieldRecord makeField(AAX_CFieldIndex index, AAX_EFieldKind kind) {
    AAX_FieldRecord field;
    field.index = index;
    field.kind = kind;
    return field;
}

// The library's own map behind an interface pointer, or null.
const AAX_CPropertyMap* ownMap(AAX_IPropertyMap* map) {
    return dynamic_cast<const AAX_CPropertyMap*>(map);
}
}  // namespace

// ---------------------------------------------------------------------------- component

AAX_Result AAX_CComponentDescriptor::Clear() {
    mRecord = AAX_ComponentRecord{};
    return AAX_SUCCESS;
}

AAX_Result AAX_CComponentDescriptor::addField(AAX_FieldRecord field) {
    if (field.index < 0) return AAX_ERROR_BAD_INDEX;
    if (mRecord.field(field.index)) return AAX_ERROR_DUPLICATE;
    mRecord.fields.push_back(std::move(field));
    return AAX_SUCCESS;
}

AAX_Result AAX_CComponentDescriptor::AddAudioIn(AAX_CFieldIndex index) {
    return addField(makeField(index, AAX_eFieldKind_AudioIn));
}
AAX_Result AAX_CComponentDescriptor::AddAudioOut(AAX_CFieldIndex index) {
    return addField(makeField(index, AAX_eFieldKind_AudioOut));
}
AAX_Result AAX_CComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex index) {
    return addField(makeField(index, AAX_eFieldKind_BufferLength));
}
AAX_Result AAX_CComponentDescriptor::AddSampleRate(AAX_CFieldIndex index) {
    return addField(makeField(index, AAX_eFieldKind_SampleRate));
}
AAX_Result AAX_CComponentDescriptor::AddClock(AAX_CFieldIndex index) {
    return addField(makeField(index, AAX_eFieldKind_Clock));
}
AAX_Result AAX_CComponentDescriptor::AddSideChainIn(AAX_CFieldIndex index) {
    return addField(makeField(index, AAX_eFieldKind_SideChainIn));
}

AAX_Result AAX_CComponentDescriptor::AddMIDINode(AAX_CFieldIndex index, AAX_EMIDINodeType type,
                                                 const char* name, uint32_t channelMask) {
    if (name == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    AAX_FieldRecord field = makeField(index, AAX_eFieldKind_MIDINode);
    field.name = name;
    field.nodeType = type;
    field.channelMask = channelMask;
    return addField(std::move(field));
}

AAX_Result AAX_CComponentDescriptor::AddPrivateData(AAX_CFieldIndex index, int32_t size) {
    if (size <= 0) return AAX_ERROR_BAD_VALUE;
    AAX_FieldRecord field = makeField(index, AAX_eFieldKind_PrivateData);
    field.dataSize = size;
    return addField(std::move(field));
}

AAX_Result AAX_CComponentDescriptor::AddMeters(AAX_CFieldIndex index, const AAX_CTypeID* ids,
                                               uint32_t count) {
    if (ids == nullptr && count != 0) return AAX_ERROR_NULL_ARGUMENT;
    AAX_FieldRecord field = makeField(index, AAX_eFieldKind_Meters);
    if (count != 0) field.meters.assign(ids, ids + count);
    return addField(std::move(field));
}

AAX_IPropertyMap* AAX_CComponentDescriptor::NewPropertyMap() { return mOwner.newPropertyMap(); }

AAX_Result AAX_CComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc proc,
                                                           AAX_IPropertyMap* properties) {
    if (proc == nullptr || properties == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    const AAX_CPropertyMap* map = ownMap(properties);
    if (map == nullptr) return AAX_ERROR_NULL_OBJECT;
    mRecord.processProc = proc;
    mRecord.properties = map->Record();
    return AAX_SUCCESS;
}

// ---------------------------------------------------------------------------- effect

AAX_IComponentDescriptor* AAX_CEffectDescriptor::NewComponentDescriptor() {
    return mOwner.newComponent();
}

AAX_Result AAX_CEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component) {
    if (component == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    const auto* own = dynamic_cast<const AAX_CComponentDescriptor*>(component);
    if (own == nullptr) return AAX_ERROR_NULL_OBJECT;
    mRecord.components.push_back(own->Record());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddName(const char* name) {
    if (name == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    mRecord.names.emplace_back(name);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddCategory(uint32_t category) {
    mRecord.categories |= category;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddProcPtr(AAX_CCreateProc proc, AAX_EProcPtrID id) {
    if (proc == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    if (mRecord.createProc(id) != nullptr) return AAX_ERROR_DUPLICATE;
    mRecord.procs.push_back({id, proc});
    return AAX_SUCCESS;
}

AAX_IPropertyMap* AAX_CEffectDescriptor::NewPropertyMap() { return mOwner.newPropertyMap(); }

AAX_Result AAX_CEffectDescriptor::SetProperties(AAX_IPropertyMap* properties) {
    if (properties == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    const AAX_CPropertyMap* map = ownMap(properties);
    if (map == nullptr) return AAX_ERROR_NULL_OBJECT;
    mRecord.properties = map->Record();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddResourceInfo(AAX_EResourceType type, const char* name) {
    if (name == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    mRecord.resources.push_back({type, name});
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectDescriptor::AddMeterDescription(AAX_CTypeID id, const char* name,
                                                      AAX_IPropertyMap* properties) {
    if (name == nullptr || properties == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    const AAX_CPropertyMap* map = ownMap(properties);
    if (map == nullptr) return AAX_ERROR_NULL_OBJECT;
    for (const AAX_MeterRecord& m : mRecord.meters)
        if (m.id == id) return AAX_ERROR_DUPLICATE;
    mRecord.meters.push_back({id, name, map->Record()});
    return AAX_SUCCESS;
}

// ---------------------------------------------------------------------------- collection

AAX_CCollection::AAX_CCollection(AAX_CAllocationFilter filter) : mFilter(std::move(filter)) {}
AAX_CCollection::~AAX_CCollection() = default;

AAX_IEffectDescriptor* AAX_CCollection::NewDescriptor() {
    if (!allowed(AAX_EDescriptorKind::EffectDescriptor)) return nullptr;
    auto* made = new (std::nothrow) AAX_CEffectDescriptor(*this);
    if (made) mEffects.emplace_back(made);
    return made;
}

AAX_CComponentDescriptor* AAX_CCollection::newComponent() {
    if (!allowed(AAX_EDescriptorKind::ComponentDescriptor)) return nullptr;
    auto* made = new (std::nothrow) AAX_CComponentDescriptor(*this);
    if (made) mComponents.emplace_back(made);
    return made;
}

AAX_CPropertyMap* AAX_CCollection::newPropertyMap() {
    if (!allowed(AAX_EDescriptorKind::PropertyMap)) return nullptr;
    auto* made = new (std::nothrow) AAX_CPropertyMap;
    if (made) mMaps.emplace_back(made);
    return made;
}

AAX_Result AAX_CCollection::AddEffect(const char* identifier, AAX_IEffectDescriptor* descriptor) {
    if (identifier == nullptr || descriptor == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    const auto* own = dynamic_cast<const AAX_CEffectDescriptor*>(descriptor);
    if (own == nullptr) return AAX_ERROR_NULL_OBJECT;
    if (*identifier == '\0') return AAX_ERROR_BAD_VALUE;
    if (mRecord.effect(identifier)) return AAX_ERROR_DUPLICATE;
    AAX_EffectRecord record = own->Record();
    record.identifier = identifier;
    mRecord.effects.push_back(std::move(record));
    return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetManufacturerName(const char* name) {
    if (name == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    mRecord.manufacturerName = name;
    return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::AddPackageName(const char* name) {
    if (name == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    mRecord.packageNames.emplace_back(name);
    return AAX_SUCCESS;
}

AAX_Result AAX_CCollection::SetPackageVersion(uint32_t version) {
    mRecord.packageVersion = version;
    return AAX_SUCCESS;
}
