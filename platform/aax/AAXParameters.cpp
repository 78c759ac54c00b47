#include "platform/aax/AAXParameters.h"

AAX_Result AAX_CParameterManager::AddParameter(AAX_IParameter* parameter) {
    std::unique_ptr<AAX_IParameter> owned(parameter);
    if (!owned) return AAX_ERROR_NULL_ARGUMENT;
    const std::string identifier = owned->Identifier() ? owned->Identifier() : "";
    if (identifier.empty()) return AAX_ERROR_BAD_VALUE;
    if (mIndexes.count(identifier) != 0) return AAX_ERROR_DUPLICATE;
    mIndexes.emplace(identifier, NumParameters());
    mParameters.push_back(std::move(owned));
    return AAX_SUCCESS;
}

AAX_Result AAX_CParameterManager::RemoveParameterByID(AAX_CParamID identifier) {
    const int32_t index = GetParameterIndex(identifier);
    if (index < 0) return AAX_ERROR_UNKNOWN_PARAMETER;
    mParameters.erase(mParameters.begin() + index);
    reindex();
    return AAX_SUCCESS;
}

void AAX_CParameterManager::RemoveAllParameters() {
    mParameters.clear();
    mIndexes.clear();
}

AAX_IParameter* AAX_CParameterManager::GetParameterByID(AAX_CParamID identifier) const {
    return GetParameter(GetParameterIndex(identifier));
}

AAX_IParameter* AAX_CParameterManager::GetParameter(int32_t index) const {
    return index >= 0 && index < NumParameters() ? mParameters[static_cast<size_t>(index)].get()
                                                 : nullptr;
}

int32_t AAX_CParameterManager::GetParameterIndex(AAX_CParamID identifier) const {
    if (identifier == nullptr) return -1;
    const auto found = mIndexes.find(identifier);
    return found == mIndexes.end() ? -1 : found->second;
}

void AAX_CParameterManager::reindex() {
    mIndexes.clear();
    for (size_t i = 0; i < mParameters.size(); ++i)
        mIndexes.emplace(mParameters[i]->Identifier(), static_cast<int32_t>(i));
}
