#pragma once
// The effect base: owns the effect record a host sees, answers the host's calls through it and
// reaches the host only through its host callback.
//
// Thread tags, here and in every header of the module's boundary:
//   [audio-thread]          only on the host's render thread, inside a block;
//   [ui-thread]             only off the audio thread: the editor's thread, the host's non-real-time
//                           calls and the instance timer's tick (which may overlap; the effect
//                           serialises what needs it);
//   [any-thread]            on any of these, the audio thread included, also while a block runs;
//   [not-while-processing]  only while no block runs (before resume, or with processing stopped).
// An operation whose effect is deferred says when it takes effect.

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

    // [any-thread] as the opcode says (effProcessEvents on the audio thread, the others off it).
    // Requests from the host; answers 0 to opcodes the effect does not serve.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    // [not-while-processing]
    virtual void open() {}
    // [not-while-processing] Called by the host before it destroys the effect.
    virtual void close() {}
    // [not-while-processing] Processing stops (suspend) and starts again (resume).
    virtual void suspend() {}
    virtual void resume() {}

    // [not-while-processing] Taken up by the next resume.
    virtual void setSampleRate(float rate);
    virtual void setBlockSize(VstInt32 size);

    // [audio-thread]
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);

    // [ui-thread] The host's and the editor's stores; the audio thread uses the value from its next
    // block.
    virtual void setParameter(VstInt32 index, float value);
    // [any-thread]
    virtual float getParameter(VstInt32 index);
    // [ui-thread] The effect's setParameter, then audioMasterAutomate with the index and the value.
    virtual void setParameterAutomated(VstInt32 index, float value);

    // [any-thread]
    virtual VstInt32 getProgram();
    // [ui-thread] Stores the program number when it is one of the effect's programs.
    virtual void setProgram(VstInt32 program);
    // [ui-thread]
    virtual void setProgramName(const char* name);
    virtual void getProgramName(char* name);

    // [ui-thread] Texts for the host and the editor.
    virtual void getParameterLabel(VstInt32 index, char* label);
    virtual void getParameterDisplay(VstInt32 index, char* text);
    virtual void getParameterName(VstInt32 index, char* text);

    // [ui-thread] The state chunk, also while blocks are processed.
    virtual VstInt32 getChunk(void** data, bool isPreset = false);
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false);

    // [ui-thread] Edit gestures: audioMasterBeginEdit / audioMasterEndEdit for the index; true when
    // the host answered non-zero.
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);

    // [any-thread]
    AEffect* getAeffect() { return &cEffect; }
    // [any-thread] The effect's one record of its editor (null without one).
    AEffEditor* getEditor() const { return editor; }
    // [not-while-processing] Attaches an editor (or none); the effect owns it from now on. The
    // record's flags say whether there is one.
    void setEditor(AEffEditor* newEditor);

    // [any-thread]
    float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    VstInt32 getBlockSize() const { return blockSize.load(std::memory_order_relaxed); }
    VstInt32 getNumPrograms() const { return numPrograms; }
    VstInt32 getNumParams() const { return numParams; }

    // [not-while-processing] The record's description, set while the effect is made.
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

    // [any-thread]
    audioMasterCallback getAudioMaster() const { return audioMaster; }

protected:
    // [any-thread] Calls the host callback; 0 when there is none.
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
