#pragma once
// What the effect asks of its product editor beyond the parameter echo (AEffEditor::setParameter).
// The editor object is an AEffEditor that also implements this interface; the effect runs and
// saves without one. The effect calls all of it off the audio thread: the sequencer's program
// change reaches refreshFromEffect from the instance timer's tick.

struct cJSON;

class EffectEditorInterface {
public:
    virtual ~EffectEditorInterface() = default;

    // [ui-thread] Adds the member "settings" to a state document: empty for a preset; "editBoth",
    // "currentPreset" and "currentPage" for a bank.
    virtual void writeSettings(cJSON* root, bool preset) = 0;
    // [ui-thread] Reads "settings" of a loaded bank (a preset's are not applied); root is a
    // loaded document, whose "settings" and its members may be of any kind (a member of the
    // wrong kind leaves what it sets as it was).
    virtual void readSettings(const cJSON* root, bool preset) = 0;
    // [ui-thread] Takes up the process-wide preferences.
    virtual void applyPreferences() = 0;
    // [ui-thread] Shows the program's saved editor values and the preset menu again.
    virtual void refreshFromEffect(int program) = 0;
};
