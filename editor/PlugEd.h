#pragma once
// The product's editor. The effect creates one for its whole life (the module installs the
// factory), window or not: its settings ("editBoth", "currentPreset", "currentPage") go into and
// come from every bank state whether or not a window was ever opened.
//
// While open it builds its views from the "ui" layout, lays the window out for the top panel
// (shown 776 x 675, hidden 776 x 575), slides the preset box, feeds the live display values to
// its controls 30 times a second (modulation rings, LFO play heads, the envelope plot) and turns
// the effect's normalised values into what its menus, pages and curve editors show. Every
// control reports to valueChanged (PlugEdHandler.cpp), which mirrors edits to the other
// parameter set in the edit-both mode, turns menu entries into normalised values and runs the
// editor's commands.
//
// Threads. The effect calls setParameter, refreshFromEffect, readSettings and applyPreferences
// on whatever thread changes its state: host threads, the timer's thread, the UI thread. Off the
// UI thread (the one that opened the editor) such a call only records what changed, without a
// lock or an allocation: the latest value of each tag (VGEditor), "refresh requested", "apply the
// preferences"; the next idle applies it. The editor's own flags are single atomics. No view,
// registry entry or menu is touched off the UI thread.

#include "core/EffectEditorInterface.h"
#include "editor/PresetFolder.h"
#include "editor/toolkit/VGEditor.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class BezierGraph;
class COptionMenu;
class Plug;
struct cJSON;

// The curve texts of the shapes "Square", "Triangle", "Saw", "RevSaw" and "Sine" (0 .. 4).
inline constexpr int32_t kNumDefaultShapes = 5;
extern const char* const kDefaultCurveShapes[kNumDefaultShapes];

// LFO shape values of the shape menus.
enum LfoShapeValue : int32_t {
    kShapeSine = 4,
    kShapeRandom = 5,
    kShapeCRandom = 6,
    kShapeCRndS = 7,
    kShapeCustom = 8,
};

// The knob tag that shows each of the effect's 18 modulation display values: set A's Wet/Dry,
// Shift, Delay, Feedback, Freq, Q, Gain, Smoothing and OutputMix knobs, then set B's.
inline constexpr int32_t kNumModDisplayTags = 18;
extern const int32_t kModDisplayTags[kNumModDisplayTags];

// The window's two heights and what they are laid out with.
inline constexpr int32_t kEditorWidth = 776;
inline constexpr int32_t kEditorHeightPanel = 675;
inline constexpr int32_t kEditorHeightNoPanel = 575;
inline constexpr int32_t kBackgroundPanel = 300;
inline constexpr int32_t kBackgroundNoPanel = 310;
// The preset box's top slid out and in, and how far it moves per tick.
inline constexpr int32_t kPresetBoxOut = -5;
inline constexpr int32_t kPresetBoxIn = 25;
inline constexpr int32_t kPresetBoxStep = 10;
// Animation ticks per second.
inline constexpr double kEditorTicksPerSecond = 30.0;

class PlugEd : public VGEditor, public EffectEditorInterface {
public:
    explicit PlugEd(Plug* effect);
    // Closes an open editor first (its presets tree with it).
    ~PlugEd() override;
    PlugEd(const PlugEd&) = delete;
    PlugEd& operator=(const PlugEd&) = delete;

    // ---- The platform editor's operations ----
    // [ui-thread] Builds the window from the "ui" layout and lays it out; true.
    bool open(void* parent) override;
    // [ui-thread] Drops the views, the registry, the preset menu and the presets tree.
    void close() override;
    // [ui-thread] Applies what other threads recorded, lays the window out again when the panel
    // changed, and at most 30 times a second slides the preset box, feeds the display values and
    // redraws what is dirty.
    void idle() override;
    // [ui-thread] The editor's rectangle; while closed, the one the next open lays out for the
    // panel flag (776 x 675 with the top panel, 776 x 575 without), so that a host sizes its
    // window for the editor it is about to open.
    bool getRect(ERect** rect) override;
    // [any-thread] The effect's store or echo of a value (parameters normalised, editor tags
    // plain): kGUIPanel sets the panel flag at once (the window follows at the next idle); the
    // controls take the value, converted for menus and pages, on the UI thread (at once there,
    // else at its next idle).
    void setParameter(VstInt32 index, float value) override;
    // [ui-thread] Edit gestures of the controls; with edit-both on they cover the twin too.
    bool beginEdit(VstInt32 index) override;
    bool endEdit(VstInt32 index) override;

    // ---- The editor base's operations ----
    void getParameterDisplay(int32_t index, char* text, bool alternate) override;
    // [ui-thread] A typed value: cents for the shifts with alternate set; otherwise a number in
    // which a lowercase "k" stands for the decimal point and times 1000 ("2.5k" 2500, "1k5"
    // 1500). Text without a number, or not finite, changes nothing.
    void setParameterFromText(int32_t index, const char* text, bool alternate) override;
    // [ui-thread] The product's element kinds; null for any other name.
    CView* createCustomControl(const char* name, const CRect& rect, CControlListener* listener,
                               int32_t tag, CFrame* frame, const CPoint& offset,
                               const CPoint& handleOffset, const char* const* attributes) override;

    // ---- What the effect asks of its editor ----
    // [any-thread] "settings": empty for a preset; "editBoth", "currentPreset", "currentPage"
    // for a bank, in that order.
    void writeSettings(cJSON* root, bool preset) override;
    // [any-thread] Refreshes the saved editor values and the whole preset menu (the programs'
    // names changed); a bank's "settings" set edit-both, the current program (0..63, which the
    // caller then selects) and the panel. Off the UI thread the menu follows at the next idle.
    void readSettings(const cJSON* root, bool preset) override;
    // [any-thread] The process-wide preferences reach the controls (deferred to the next idle
    // off the UI thread).
    void applyPreferences() override;
    // [any-thread] The program's saved editor values and the preset menu (deferred to the next
    // idle off the UI thread).
    void refreshFromEffect(int program) override;
    // [ui-thread] The presets folder behind the preset menu.
    virtual void scanPresetFolder(const char* path);

    // ---- As the controls' listener (PlugEdHandler.cpp) ----
    // [ui-thread]
    void valueChanged(CControl* control) override;

    // ---- Internal, also for the handler and tests ----
    // [ui-thread] Lays the window out for the panel flag and pushes every value into the views.
    void layout();
    // [ui-thread] Gives the curve editor of that tag a shape (0..4 a built-in curve, 5..7 a new
    // random curve); 8 ("Custom") and values outside 0..8 change nothing.
    void applyShape(int32_t graphTag, int32_t shape);
    // [any-thread] The tag of the same parameter in the other set, seen from the set the effect
    // stores as shown (kGUIControls 0 or 1); -1 for none.
    int32_t twinTag(int32_t tag);
    // Appends the entries of a menu text (separated by the two characters backslash and "n", the
    // last one also when it is empty, each cut to 255 characters); nothing for a null text.
    static void splitMenuEntries(const char* text, COptionMenu* menu);

    bool isEditBoth() const { return editBoth_.load(std::memory_order_relaxed); }
    bool isSetupShown() const { return setupShown_; }
    bool isPresetBoxShown() const { return presetBoxShown_; }
    int32_t getPanelShown() const { return panelShown_.load(std::memory_order_relaxed); }
    int32_t getPresetBoxY() const { return presetBoxY_; }
    int32_t getPresetBoxTargetY() const { return presetBoxTargetY_; }
    Plug* getPlug() const { return plug_; }

protected:
    // [ui-thread] The echo table: what the controls of the index show, and what else follows.
    void applyParameter(int32_t index, float value) override;

    // ---- The preset box's menu and files (PlugEdPresets.cpp) ----
    // The preset menu shows the current program: its name, its check mark, no value.
    void showProgramInPresetMenu();
    // Refills the preset menu: the named programs, a separator, the presets folders (rescanned
    // from disk). Asked for while a menu reports its choice, it waits for the next idle.
    void rebuildPresetMenu();
    void presetMenuChoice(CControl* control);
    // After a state load: the menu anew, and no source counts as copied.
    void refreshPresetMenuAfterStateLoad();
    // Copies the folder or bank of a node into the programs (unless it is the source copied
    // last), then selects the program (0..63; another index selects nothing).
    void selectPreset(const cJSON* node, int32_t index);
    // A preset document into the current program, named from its "name" (else "Imported");
    // a document that is refused changes nothing.
    void loadPresetDocument(const cJSON* document);
    // A bank file's named programs, in menu order, into programs 0 onward; the rest are named
    // "-" and program 0 is selected. A file that is no bank changes nothing.
    void loadBankFile(const std::string& path);
    // Writes the bank or the current program to a chosen file; says so in the preset box when
    // the file could not be written.
    void saveStateFile(const std::string& path, bool preset);
    void fileCommand(int32_t tag, CControl* control);
    // Runs the file dialog for one file type; true with the chosen path.
    bool chooseFile(const char* initialPath, std::string& chosen, bool load, const char* title,
                    const char* extension);
    // The top menu's entry of a program, -1 when it has none.
    int32_t topEntryOfProgram(int32_t program) const;
    // The setup page on its last tab; false without one.
    bool showCredits();
    void freePresetTree();

    // ---- The handler's commands (PlugEdHandler.cpp) ----
    void handleGuiTag(int32_t tag, CControl* control, float value);
    void handleSavedValue(int32_t tag, CControl* control, float value);
    void flat();
    void copySet(bool toSecond);
    void typedDelay(int32_t tag, CControl* control);
    void typedSync(int32_t tag, CControl* control);
    void togglePage(int32_t tag, CControl* control, float value, bool& flag);

    // ---- The product's control classes (PlugEdControls.cpp) ----
    // The element kinds built from the editor's control classes; null for any other name.
    CView* createControlKind(const char* name, const CRect& rect, CControlListener* listener,
                             int32_t tag, CFrame* frame, const CPoint& offset,
                             const CPoint& handleOffset, const char* const* attributes);
    // A knob's live modulation ring; nothing for a control that shows none.
    void setModulationDisplay(CControl* control, float value);
    // "Hide Mouse", "Sticky Hover" and "Pitch values in" for one control.
    void applyControlPreferences(CControl* control, bool hideMouse, bool stickyHover, bool cents);

    // The first registered control of the tag, or null.
    CControl* firstControl(int32_t tag);
    BezierGraph* graphOf(int32_t tag);
    void invalidFrame();
    void slidePresetBox();

    Plug* plug_;
    CControl* presetMenu_ = nullptr;  // borrowed from the view tree while open
    cJSON* presetTree_ = nullptr;     // owned
    // The folder or bank file each submenu's node of the tree stands for.
    std::unordered_map<const cJSON*, PresetSource> presetSources_;
    // The source last copied into the programs; empty for none.
    std::string loadedSource_;
    // The program of each top menu entry (-1 for the separator and the folders' entries), and
    // the first of the folders' entries.
    std::vector<int32_t> topEntryPrograms_;
    int32_t topFolderStart_ = 0;
    // State loads seen (counted on any thread), and the count when the preset menu was built:
    // a menu built before the last load names programs that are no longer there.
    std::atomic<uint32_t> stateLoads_{0};
    uint32_t menuStateLoads_ = 0;
    bool inMenuChoice_ = false;
    bool presetRebuildPending_ = false;
    bool setupShown_ = false;
    bool presetBoxShown_ = false;
    std::atomic<bool> editBoth_{false};
    int32_t panelLaidOut_ = 0;
    std::atomic<int32_t> panelShown_{0};
    int32_t presetBoxTargetY_ = kPresetBoxOut;
    int32_t presetBoxY_ = kPresetBoxOut;
    int32_t lastTick_ = 0;
    // Recorded off the UI thread for the next idle.
    std::atomic<int32_t> refreshRequest_{-1};  // the program to refresh, -1 none
    std::atomic<bool> preferencesRequest_{false};
};

// Makes the product editor for an effect (the effect's editor factory).
AEffEditor* makePlugEditor(Plug& effect);
