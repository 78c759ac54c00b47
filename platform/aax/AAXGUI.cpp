#include "platform/aax/AAXGUI.h"

AAX_VViewContainer::AAX_VViewContainer(AAX_IUnknown* container) {
    void* found = nullptr;
    if (container && container->QueryInterface(AAX_IViewContainer::kIID, &found) == AAX_SUCCESS)
        mContainer = static_cast<AAX_IViewContainer*>(found);
}

AAX_VViewContainer::~AAX_VViewContainer() {
    if (mContainer) mContainer->Release();
}

int32_t AAX_VViewContainer::GetType() {
    return mContainer ? mContainer->GetType() : AAX_eViewContainer_Type_Null;
}

void* AAX_VViewContainer::GetPtr() { return mContainer ? mContainer->GetPtr() : nullptr; }

AAX_Result AAX_VViewContainer::GetModifiers(uint32_t* modifiers) {
    return mContainer ? mContainer->GetModifiers(modifiers) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VViewContainer::SetViewSize(const AAX_Point& size) {
    return mContainer ? mContainer->SetViewSize(size) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VViewContainer::HandleParameterMouseDown(AAX_CParamID identifier,
                                                        uint32_t modifiers) {
    return mContainer ? mContainer->HandleParameterMouseDown(identifier, modifiers)
                      : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VViewContainer::HandleParameterMouseDrag(AAX_CParamID identifier,
                                                        uint32_t modifiers) {
    return mContainer ? mContainer->HandleParameterMouseDrag(identifier, modifiers)
                      : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VViewContainer::HandleParameterMouseUp(AAX_CParamID identifier, uint32_t modifiers) {
    return mContainer ? mContainer->HandleParameterMouseUp(identifier, modifiers)
                      : AAX_ERROR_NULL_OBJECT;
}
