#pragma once
// The editor bases: an editor belongs to one effect, registers itself with it when constructed
// and is deleted by it. The host view asks for its rectangle, opens and closes it in a parent
// window and gives it idle time; the effect echoes parameter values to it.

#include "platform/vst/AEffect.h"

class AudioEffect;

struct ERect {
    VstInt16 top = 0;
    VstInt16 left = 0;
    VstInt16 bottom = 0;
    VstInt16 right = 0;
};

struct VstKeyCode {
    VstInt32 character = 0;
    unsigned char virt = 0;
    unsigned char modifier = 0;
};

class AEffEditor {
public:
    // Registers the editor as the effect's editor (when there is an effect).
    explicit AEffEditor(AudioEffect* effect);
    // Unregisters the editor when the effect still holds it.
    virtual ~AEffEditor();
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // [any-thread]
    virtual AudioEffect* getEffect() { return effect; }
    // [ui-thread] The editor's rectangle, or false and null when it has none.
    virtual bool getRect(ERect** rect);
    // [ui-thread] Opens in the parent window; the base only remembers the window and answers false.
    // The other window and input operations below are the UI thread's too.
    virtual bool open(void* window);
    virtual void close();
    virtual bool isOpen();
    virtual void idle();
    virtual bool onKeyDown(VstKeyCode& keyCode);
    virtual bool onKeyUp(VstKeyCode& keyCode);
    virtual bool onWheel(float distance);
    virtual bool setKnobMode(VstInt32 mode);
    // [any-thread] The effect's echo of a stored value (parameter indexes and the editor's own
    // tags), on the thread that stored it; an editor that shows the value defers the drawing to its
    // UI thread.
    virtual void setParameter(VstInt32 index, float value);

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;  // the parent window while open
};

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);

    // [ui-thread]
    bool getRect(ERect** rect) override;
    // [ui-thread] The effect's edit gestures (beginEdit / endEdit of the effect).
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
    // [ui-thread]
    virtual void draw(ERect* area);

protected:
    ERect rect;
};
