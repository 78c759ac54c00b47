#include "host/Host.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace host {

// ---------------------------------------------------------------------------------------- Module

template <typename T>
T Module::entry(const char* name) {
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr)
        throw HostError(path_ + ": not an effect module (no entry point " + name + ")");
    return reinterpret_cast<T>(symbol);
}

Module::Module(const std::string& path) : path_(path) {
    // Kept mapped after dlclose: the module's process-wide services (timers, resources, the
    // preference store) stay valid for the rest of the process, as a host keeps its plug-ins.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        throw HostError("cannot load the module " + path +
                        (why ? std::string(": ") + why : std::string()));
    }
    try {
        startup_ = entry<ACFStartupProc>("ACFStartup");
        shutdown_ = entry<ACFShutdownProc>("ACFShutdown");
        registerPlugin_ = entry<ACFRegisterPluginProc>("ACFRegisterPlugin");
        (void)entry<ACFRegisterComponentProc>("ACFRegisterComponent");
        classFactory_ = entry<ACFGetClassFactoryProc>("ACFGetClassFactory");
        canUnload_ = entry<ACFCanUnloadNowProc>("ACFCanUnloadNow");
        if (startup_(nullptr) != AAX_SUCCESS) throw HostError(path + ": the module does not start");
        started_ = true;
        const AAX_Result described = registerPlugin_(nullptr, definition_.put());
        if (described != AAX_SUCCESS || !definition_)
            throw HostError(path + ": the module gives no description (" +
                            std::to_string(described) + ")");
        if (definition_->Description().effects.empty())
            throw HostError(path + ": the module describes no effect");
        const AAX_SClassID loopClass{nullptr, AAX_eProcPtrID_MessageLoop};
        AAX_Ref<AAX_IClassFactory> loopFactory;
        // A module without timers of its own has no message loop; that is fine.
        if (classFactory_(nullptr, &loopClass, loopFactory.put()) == AAX_SUCCESS && loopFactory)
            loopFactory->CreateInstance(AAX_IMessageLoop::kIID, loop_.putVoid());
    } catch (...) {
        loop_.reset();
        definition_.reset();
        if (started_) shutdown_(nullptr);
        ::dlclose(handle_);
        throw;
    }
}

Module::~Module() {
    loop_.reset();
    definition_.reset();
    if (started_) shutdown_(nullptr);
    if (handle_) ::dlclose(handle_);
}

const AAX_ComponentRecord* Module::component(int32_t stem) const {
    if (!definition_) return nullptr;
    for (const AAX_ComponentRecord& c : effect().components) {
        if (!c.properties || c.processProc == nullptr) continue;
        if (c.properties->find(AAX_eProperty_InputStemFormat) == stem &&
            c.properties->find(AAX_eProperty_OutputStemFormat) == stem)
            return &c;
    }
    return nullptr;
}

int32_t Module::pumpMessages() { return loop_ ? loop_->PumpMessages() : 0; }

int64_t Module::millisecondsUntilNextTimer() {
    return loop_ ? loop_->MillisecondsUntilNextTimer() : -1;
}

void Module::setQuitRequest(const std::atomic<int32_t>* request) {
    if (loop_) loop_->SetQuitRequest(request);
}

std::vector<int32_t> Module::eventDescriptors() {
    if (!loop_) return {};
    std::vector<int32_t> descriptors(8);
    const int32_t count = loop_->GetEventDescriptors(descriptors.data(), 8);
    descriptors.resize(static_cast<size_t>(std::clamp(count, 0, 8)));
    if (count > 8) {
        descriptors.resize(static_cast<size_t>(count));
        descriptors.resize(static_cast<size_t>(
                std::clamp(loop_->GetEventDescriptors(descriptors.data(), count), 0, count)));
    }
    return descriptors;
}

AAX_Result Module::releaseAndCanUnload() {
    loop_.reset();
    definition_.reset();
    return canUnload_(nullptr);
}

AAX_Ref<AAX_IEffectParameters> Module::createParameters() {
    if (!definition_) throw HostError(path_ + ": the module has been released");
    const std::string& id = effect().identifier;
    const AAX_SClassID parametersClass{id.c_str(), AAX_eProcPtrID_Create_EffectParameters};
    AAX_Ref<AAX_IClassFactory> factory;
    if (classFactory_(nullptr, &parametersClass, factory.put()) != AAX_SUCCESS || !factory)
        throw HostError(path_ + ": the effect has no create procedure for its parameters");
    AAX_Ref<AAX_IEffectParameters> parameters;
    const AAX_Result made =
            factory->CreateInstance(AAX_IEffectParameters::kIID, parameters.putVoid());
    if (made != AAX_SUCCESS || !parameters)
        throw HostError(path_ + ": the effect could not be created (" + std::to_string(made) + ")");
    return parameters;
}

AAX_Ref<AAX_IEffectGUI> Module::createGUI() {
    if (!definition_) throw HostError(path_ + ": the module has been released");
    const std::string& id = effect().identifier;
    const AAX_SClassID guiClass{id.c_str(), AAX_eProcPtrID_Create_EffectGUI};
    AAX_Ref<AAX_IClassFactory> factory;
    if (classFactory_(nullptr, &guiClass, factory.put()) != AAX_SUCCESS || !factory)
        throw HostError(path_ + ": the effect has no create procedure for its editor view");
    AAX_Ref<AAX_IEffectGUI> gui;
    const AAX_Result made = factory->CreateInstance(AAX_IEffectGUI::kIID, gui.putVoid());
    if (made != AAX_SUCCESS || !gui)
        throw HostError(path_ + ": the editor view could not be created (" + std::to_string(made) +
                        ")");
    return gui;
}

// ------------------------------------------------------------------------------------ Controller

AAX_Result HostController::GetSampleRate(AAX_CSampleRate* rate) const {
    if (rate == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *rate = sampleRate_;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetInputStemFormat(AAX_EStemFormat* stem) const {
    if (stem == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *stem = stem_;
    return AAX_SUCCESS;
}

AAX_Result HostController::GetOutputStemFormat(AAX_EStemFormat* stem) const {
    return GetInputStemFormat(stem);
}

AAX_Result HostController::GetSignalLatency(int32_t* samples) const {
    if (samples == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *samples = latency_;
    return AAX_SUCCESS;
}

AAX_Result HostController::SetSignalLatency(int32_t samples) {
    if (samples < 0) return AAX_ERROR_BAD_VALUE;
    latency_.store(samples);
    latencyReports_.fetch_add(1);
    return AAX_SUCCESS;
}

AAX_Result HostController::TouchParameter(AAX_CParamID identifier) {
    if (identifier == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    touched_.emplace_back(identifier);
    return AAX_SUCCESS;
}

AAX_Result HostController::ReleaseParameter(AAX_CParamID identifier) {
    if (identifier == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    const auto found = std::find(touched_.begin(), touched_.end(), identifier);
    if (found != touched_.end()) touched_.erase(found);
    return AAX_SUCCESS;
}

AAX_Result HostController::PostSetValueRequest(AAX_CParamID identifier, double normalized) {
    if (identifier == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    automation_.fetch_add(1);
    if (instance_ == nullptr) return AAX_SUCCESS;
    return instance_->UpdateParameterNormalizedValue(identifier, normalized,
                                                     AAX_eUpdateSource_Parameter);
}

AAX_Result HostController::PostPacket(AAX_CFieldIndex, const void*, uint32_t) {
    return AAX_SUCCESS;
}

// ------------------------------------------------------------------------------------- Transport

AAX_Result HostTransport::GetCurrentTempo(double* beatsPerMinute) const {
    if (beatsPerMinute == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *beatsPerMinute = tempo;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentMeter(int32_t* n, int32_t* d) const {
    if (n == nullptr || d == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *n = numerator;
    *d = denominator;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::IsTransportPlaying(bool* p) const {
    if (p == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *p = playing;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentTickPosition(int64_t* t) const {
    if (t == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *t = std::isfinite(ticks) ? static_cast<int64_t>(std::clamp(ticks, -9.0e18, 9.0e18)) : 0;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentLoopPosition(bool* looping, int64_t* start,
                                                 int64_t* end) const {
    if (looping == nullptr || start == nullptr || end == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *looping = false;
    *start = 0;
    *end = 0;
    return AAX_SUCCESS;
}

AAX_Result HostTransport::GetCurrentNativeSampleLocation(int64_t* location) const {
    if (location == nullptr) return AAX_ERROR_NULL_ARGUMENT;
    *location = sampleLocation;
    return AAX_SUCCESS;
}

void HostTransport::advance(int32_t frames, double sampleRate) {
    if (!playing || !std::isfinite(tempo) || !(sampleRate > 0.0)) return;
    sampleLocation += frames;
    ticks += frames * tempo / 60.0 / sampleRate * static_cast<double>(AAX_TICKS_PER_QUARTER);
}

// -------------------------------------------------------------------------------------- Instance

Instance::Instance(Module& module, AAX_EStemFormat stem, AAX_CSampleRate sampleRate)
    : module_(module), stem_(stem), sampleRate_(sampleRate), controller_(sampleRate, stem) {
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        throw HostError("the sample rate must be positive");
    component_ = module.component(stem);
    if (component_ == nullptr)
        throw HostError("the effect has no " +
                        std::string(stem == AAX_eStemFormat_Mono ? "mono" : "stereo") +
                        " component");
    // Every declared field must sit where this host puts it.
    for (const AAX_FieldRecord& f : component_->fields) {
        const bool known =
                (f.kind == AAX_eFieldKind_AudioIn && f.index == kRenderField_AudioIn) ||
                (f.kind == AAX_eFieldKind_AudioOut && f.index == kRenderField_AudioOut) ||
                (f.kind == AAX_eFieldKind_BufferLength && f.index == kRenderField_BufferLength) ||
                (f.kind == AAX_eFieldKind_SampleRate && f.index == kRenderField_SampleRate) ||
                (f.kind == AAX_eFieldKind_Clock && f.index == kRenderField_Clock) ||
                (f.kind == AAX_eFieldKind_MIDINode && f.nodeType == AAX_eMIDINodeType_LocalInput &&
                 f.index == kRenderField_MIDIIn) ||
                (f.kind == AAX_eFieldKind_MIDINode && f.nodeType == AAX_eMIDINodeType_Transport &&
                 f.index == kRenderField_Transport) ||
                (f.kind == AAX_eFieldKind_PrivateData && f.index == kRenderField_PrivateData &&
                 f.dataSize <= static_cast<int32_t>(sizeof(void*))) ||
                (f.kind == AAX_eFieldKind_Meters && f.index == kRenderField_Meters) ||
                (f.kind == AAX_eFieldKind_SideChainIn && f.index == kRenderField_SideChain);
        if (!known)
            throw HostError("the effect declares a render field this host does not know (" +
                            std::to_string(f.index) + ")");
        if (f.kind == AAX_eFieldKind_Meters) {
            meterValues_.assign(f.meters.size(), 0.0f);
            for (float& v : meterValues_) meterPointers_.push_back(&v);
        }
    }
    parameters_ = module.createParameters();
    controller_.attach(parameters_.get());
    const AAX_Result init = parameters_->Initialize(&controller_);
    if (init != AAX_SUCCESS) {
        controller_.attach(nullptr);
        parameters_.reset();
        throw HostError("the effect could not be initialised (" + std::to_string(init) + ")");
    }
    initialized_ = true;
    if (component_->field(kRenderField_PrivateData) &&
        parameters_->ResetFieldData(kRenderField_PrivateData, &privateData_,
                                    sizeof(privateData_)) != AAX_SUCCESS) {
        // Rendering with a cell the instance did not fill would hand its process procedure nothing.
        parameters_->Uninitialize();
        controller_.attach(nullptr);
        parameters_.reset();
        throw HostError("the effect refused its private data");
    }
    module_.pumpMessages();
}

Instance::~Instance() {
    if (initialized_) parameters_->Uninitialize();
    controller_.attach(nullptr);
    parameters_.reset();
    module_.pumpMessages();
}

int32_t Instance::parameterCount() const {
    int32_t count = 0;
    parameters_->GetNumberOfParameters(&count);
    return count;
}

std::string Instance::parameterID(int32_t index) const {
    AAX_CString id;
    if (parameters_->GetParameterIDFromIndex(index, &id) != AAX_SUCCESS) return {};
    return id.StdString();
}

AAX_Result Instance::setParameter(int32_t index, double normalized) {
    const std::string id = parameterID(index);
    if (id.empty()) return AAX_ERROR_UNKNOWN_PARAMETER;
    const AAX_Result result = parameters_->UpdateParameterNormalizedValue(
            id.c_str(), normalized, AAX_eUpdateSource_Parameter);
    module_.pumpMessages();
    return result;
}

double Instance::parameter(int32_t index) const {
    const std::string id = parameterID(index);
    double value = 0.0;
    if (!id.empty()) parameters_->GetParameterNormalizedValue(id.c_str(), &value);
    return value;
}

AAX_CTypeID effectChunkID(const AAX_IEffectParameters& parameters) {
    int32_t count = 0;
    parameters.GetNumberOfChunks(&count);
    for (int32_t i = 0; i < count; ++i) {
        AAX_CTypeID id = 0;
        if (parameters.GetChunkIDFromIndex(i, &id) == AAX_SUCCESS && id != AAX_CONTROLS_CHUNK_ID)
            return id;
    }
    return 0;
}

bool Instance::readChunk(AAX_CTypeID id, std::vector<unsigned char>& bytes) {
    if (id == 0) id = effectChunkID(*parameters_.get());
    uint32_t size = 0;
    if (id == 0 || parameters_->GetChunkSize(id, &size) != AAX_SUCCESS) return false;
    bytes.assign(size, 0);
    AAX_SPlugInChunk chunk;
    chunk.fChunkID = id;
    chunk.fSize = size;
    chunk.fData = bytes.data();
    // A chunk longer than the size the instance announced did not fit: not read.
    if (parameters_->GetChunk(id, &chunk) != AAX_SUCCESS || chunk.fSize > size) return false;
    bytes.resize(chunk.fSize);
    return true;
}

AAX_Result Instance::writeChunk(AAX_CTypeID id, const std::vector<unsigned char>& bytes) {
    if (id == 0) id = effectChunkID(*parameters_.get());
    if (id == 0) return AAX_ERROR_UNKNOWN_CHUNK_ID;
    std::vector<unsigned char> copy(bytes);
    AAX_SPlugInChunk chunk;
    chunk.fChunkID = id;
    chunk.fSize = static_cast<uint32_t>(copy.size());
    chunk.fData = copy.data();
    return parameters_->SetChunk(id, &chunk);
}

std::vector<unsigned char> Instance::saveState() {
    std::vector<unsigned char> bytes;
    if (!readChunk(0, bytes)) bytes.clear();
    return bytes;
}

AAX_Result Instance::loadState(const std::vector<unsigned char>& bytes) {
    const AAX_Result result = writeChunk(0, bytes);
    module_.pumpMessages();
    return result;
}

void Instance::settle(int64_t maxMilliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(maxMilliseconds);
    for (int64_t wait = module_.millisecondsUntilNextTimer(); wait >= 0;
         wait = module_.millisecondsUntilNextTimer()) {
        // The timer's clock counts whole milliseconds: wait at least one, then pump until a tick came.
        std::this_thread::sleep_until(std::min(
                deadline, Clock::now() + std::chrono::milliseconds(std::max<int64_t>(wait, 1))));
        if (module_.pumpMessages() > 0 || Clock::now() >= deadline) return;
    }
}

void Instance::render(float* const* inputs, float* const* outputs, int32_t frames, float* sideChain,
                      std::vector<AAX_CMidiPacket>& packets) {
    if (frames <= 0) return;
    transport_.sampleLocation = samplePosition_;
    transport_.ticks =
            std::round(static_cast<double>(samplePosition_) / static_cast<double>(sampleRate_) *
                       transport_.tempo / 60.0 * static_cast<double>(AAX_TICKS_PER_QUARTER));
    process(inputs, outputs, frames, sideChain, packets);
    module_.pumpMessages();
}

void Instance::process(float* const* inputs, float* const* outputs, int32_t frames,
                       float* sideChain, std::vector<AAX_CMidiPacket>& packets) {
    if (frames < 0) return;
    const int32_t stemChannels = channels();
    // The stem's channels, then the side-chain slot.
    float* in[9] = {};
    float* out[8] = {};
    for (int32_t c = 0; c < stemChannels && c < 8; ++c) {
        in[c] = inputs[c];
        out[c] = outputs[c];
    }
    in[stemChannels] = sideChain;
    const int32_t sideChainSlot = sideChain ? stemChannels : 0;
    const int32_t length = frames;
    const AAX_CSampleRate rate = sampleRate_;
    const AAX_CTimestamp clock = static_cast<AAX_CTimestamp>(
            static_cast<double>(samplePosition_) / static_cast<double>(sampleRate_) * 1e9);
    midiIn_.setPackets(packets);

    RenderContext context;
    for (const AAX_FieldRecord& f : component_->fields) {
        switch (f.kind) {
            case AAX_eFieldKind_AudioIn: context.mInputs = in; break;
            case AAX_eFieldKind_AudioOut: context.mOutputs = out; break;
            case AAX_eFieldKind_BufferLength: context.mBufferLength = &length; break;
            case AAX_eFieldKind_SampleRate: context.mSampleRate = &rate; break;
            case AAX_eFieldKind_Clock: context.mClock = &clock; break;
            case AAX_eFieldKind_MIDINode:
                if (f.nodeType == AAX_eMIDINodeType_Transport)
                    context.mTransport = &transportNode_;
                else
                    context.mMIDIIn = &midiIn_;
                break;
            case AAX_eFieldKind_PrivateData: context.mPrivateData = &privateData_; break;
            case AAX_eFieldKind_Meters:
                context.mMeters = meterPointers_.empty() ? nullptr : meterPointers_.data();
                break;
            case AAX_eFieldKind_SideChainIn: context.mSideChainChannel = &sideChainSlot; break;
        }
    }
    RenderContext* instances[1] = {&context};
    component_->processProc(instances, instances + 1);
    samplePosition_ += frames;
}

// --------------------------------------------------------------------------------------- helpers

namespace {
std::string printable(const unsigned char* bytes, std::size_t n) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = bytes[i];
        if (b >= 0x21 && b < 0x7F && b != '\\' && b != '"') {
            text += static_cast<char>(b);
        } else if (b == ' ') {
            text += ' ';
        } else {
            text += "\\x";
            text += hex[b >> 4];
            text += hex[b & 15];
        }
    }
    return text;
}
}  // namespace

std::string fourCCText(AAX_CTypeID code) {
    const unsigned char bytes[4] = {
            static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
            static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    return printable(bytes, 4);
}

std::string printableIdentifier(const std::string& identifier) {
    return printable(reinterpret_cast<const unsigned char*>(identifier.data()), identifier.size());
}

AAX_Ref<AAX_IEffectGUI> bindEditorGUI(Module& module, Instance& instance, AAX_Point& size) {
    AAX_Ref<AAX_IEffectGUI> gui = module.createGUI();
    const AAX_Result bound = gui->Initialize(&instance.parameters());
    if (bound != AAX_SUCCESS)
        throw HostError("the editor view could not be bound to the instance (" +
                        std::to_string(bound) + ")");
    if (gui->GetViewSize(&size) != AAX_SUCCESS) {
        gui->Uninitialize();
        throw HostError("the effect has no editor");
    }
    return gui;
}

AAX_Point editorSize(AAX_IEffectGUI& gui) {
    AAX_Point size;
    return gui.GetViewSize(&size) == AAX_SUCCESS ? size : AAX_Point{};
}

}  // namespace host
