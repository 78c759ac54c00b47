#pragma once
// A host controller for tests: answers with set values and records the effect's requests.

#include <string>
#include <vector>

#include "platform/aax/AAXEffectParameters.h"

class FakeController : public AAX_IController {
public:
    struct Request {
        std::string kind;  // "touch", "release", "set"
        std::string identifier;
        double value = 0;
        bool operator==(const Request&) const = default;
    };

    AAX_Result GetSampleRate(AAX_CSampleRate* rate) const override {
        *rate = sampleRate;
        return AAX_SUCCESS;
    }
    AAX_Result GetInputStemFormat(AAX_EStemFormat* stem) const override {
        *stem = this->stem;
        return AAX_SUCCESS;
    }
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* stem) const override {
        *stem = this->stem;
        return AAX_SUCCESS;
    }
    AAX_Result GetSignalLatency(int32_t* samples) const override {
        *samples = latency;
        return AAX_SUCCESS;
    }
    AAX_Result SetSignalLatency(int32_t samples) override {
        latency = samples;
        latencyReports.push_back(samples);
        return AAX_SUCCESS;
    }
    AAX_Result TouchParameter(AAX_CParamID identifier) override {
        requests.push_back({"touch", identifier});
        return AAX_SUCCESS;
    }
    AAX_Result ReleaseParameter(AAX_CParamID identifier) override {
        requests.push_back({"release", identifier});
        return AAX_SUCCESS;
    }
    // Echoes the value to the instance, as a host does, when one is attached.
    AAX_Result PostSetValueRequest(AAX_CParamID identifier, double normalized) override {
        requests.push_back({"set", identifier, normalized});
        if (echoTo)
            return echoTo->UpdateParameterNormalizedValue(identifier, normalized,
                                                          AAX_eUpdateSource_Parameter);
        return AAX_SUCCESS;
    }
    AAX_Result PostPacket(AAX_CFieldIndex field, const void* data, uint32_t size) override {
        const auto* bytes = static_cast<const unsigned char*>(data);
        packets.push_back({field, std::vector<unsigned char>(bytes, bytes + size)});
        return AAX_SUCCESS;
    }

    AAX_CSampleRate sampleRate = 48000.0f;
    AAX_EStemFormat stem = AAX_eStemFormat_Stereo;
    int32_t latency = 0;
    std::vector<int32_t> latencyReports;
    std::vector<Request> requests;
    std::vector<std::pair<AAX_CFieldIndex, std::vector<unsigned char>>> packets;
    AAX_IEffectParameters* echoTo = nullptr;
};
