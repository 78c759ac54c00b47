#pragma once
// The effect base: owns the effect record a host sees, answers the host's calls through it and
// reaches the host only through its host callback.

#include <atomic>

#include "platform/vst/AEffect.h"

class AEffEditor;

class AudioEffect {
public:
    // Fills the effect record: sample rate 44100 and block size 1024 until the host sets them,
    // current program 0, 1 input and 2 outputs until the effect changes them.
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    // Deletes the attached editor.
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Requests from the host; answers 0 to opcodes the effect does not serve.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    virtual void open() {}
    // Called by the host before it destroys the effect.
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setSampleRate(float rate);
    virtual void setBlockSize(VstInt32 size);

    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);

    virtual void setParameter(VstInt32 index, float value);
    virtual float getParameter(VstInt32 index);
    // The effect's setParameter, then audioMasterAutomate with the index and the value.
    virtual void setParameterAutomated(VstInt32 index, float value);

    virtual VstInt32 getProgram();
    // Stores the program number when it is one of the effect's programs.
    virtual void setProgram(VstInt32 program);
    virtual void setProgramName(const char* name);
    virtual void getProgramName(char* name);

    virtual void getParameterLabel(VstInt32 index, char* label);
    virtual void getParameterDisplay(VstInt32 index, char* text);
    virtual void getParameterName(VstInt32 index, char* text);

    virtual VstInt32 getChunk(void** data, bool isPreset = false);
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false);

    // Edit gestures: audioMasterBeginEdit / audioMasterEndEdit for the index; true when the host
    // answered non-zero.
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);

    AEffect* getAeffect() { return &cEffect; }
    AEffEditor* getEditor() const { return editor; }
    // Attaches an editor (or none); the effect owns it from now on. The record's flags say
    // whether there is one.
    void setEditor(AEffEditor* newEditor);

    float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    VstInt32 getBlockSize() const { return blockSize.load(std::memory_order_relaxed); }
    VstInt32 getNumPrograms() const { return numPrograms; }
    VstInt32 getNumParams() const { return numParams; }

    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

    audioMasterCallback getAudioMaster() const { return audioMaster; }

protected:
    // Calls the host callback; 0 when there is none.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    void setFlag(VstInt32 flag, bool state);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    std::atomic<float> sampleRate{44100.0f};
    std::atomic<VstInt32> blockSize{1024};
    VstInt32 numPrograms;
    VstInt32 numParams;
    // Written by whichever thread changes the program (UI, host, audio), read by all.
    std::atomic<VstInt32> curProgram{0};
    AEffect cEffect;
};
