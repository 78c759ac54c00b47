#include "platform/vst/AEffEditor.h"

#include "platform/vst/AudioEffect.h"

AEffEditor::AEffEditor(AudioEffect* owner) : effect(owner) {
    if (effect) effect->setEditor(this);
}

AEffEditor::~AEffEditor() {
    if (effect && effect->getEditor() == this) effect->setEditor(nullptr);
}

bool AEffEditor::getRect(ERect** rect) {
    if (rect) *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* window) {
    systemWindow = window;
    return false;
}

void AEffEditor::close() { systemWindow = nullptr; }

bool AEffEditor::isOpen() { return systemWindow != nullptr; }

void AEffEditor::idle() {}

bool AEffEditor::onKeyDown(VstKeyCode&) { return false; }

bool AEffEditor::onKeyUp(VstKeyCode&) { return false; }

bool AEffEditor::onWheel(float) { return false; }

bool AEffEditor::setKnobMode(VstInt32) { return false; }

void AEffEditor::setParameter(VstInt32, float) {}

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner) {}

bool AEffGUIEditor::getRect(ERect** r) {
    if (r) *r = &rect;
    return r != nullptr;
}

bool AEffGUIEditor::beginEdit(VstInt32 index) { return effect ? effect->beginEdit(index) : false; }

bool AEffGUIEditor::endEdit(VstInt32 index) { return effect ? effect->endEdit(index) : false; }

void AEffGUIEditor::draw(ERect*) {}
