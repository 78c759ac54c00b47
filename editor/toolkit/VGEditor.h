#pragma once
// The editor base: it sits between the effect and a tree of toolkit views built from the XML
// layout. It owns the frame while open, keeps a registry of every control in the view tree
// with its tag, passes values both ways (effect to the controls of a tag; a control's change
// to the effect as an automated parameter change), remembers the host's highlight requests
// and applies them, and lets the host claim a mouse-down on a parameter control before the
// control sees it.
//
// Also here: the small interfaces and views that the registry walks. iCGinterface marks a
// container whose children are registered; iControl is a view driven by tag that is no
// toolkit control (a page), for which the registry stands an iControlWrapper in;
// CGViewContainer can be hidden, and then draws nothing and takes no mouse or wheel events;
// nCGViewContainer shows exactly what its parents' backgrounds have under it; CGFrame offers
// mouse-downs to the host and routes the wheel.
//
// Threads: the editor, its frame and its views live on the UI thread; every operation here is
// [ui-thread] unless it says otherwise.

#include "core/EditorHost.h"
#include "editor/toolkit/BitmapRef.h"
#include "editor/toolkit/CDIB.h"
#include "editor/toolkit/XmlReader.h"
#include "platform/vst/AEffEditor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CFrame.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

class AudioEffect;

// iVSTFrameCallbackInterface and the frame event kinds: core/EditorHost.h.

// A view container whose children the control registry walks.
class iCGinterface {
public:
    virtual ~iCGinterface() = default;
    // The first node of the container's own child list, or null when it is empty.
    virtual CCView* getChildList() = 0;
};

// A view driven by tag that is not a toolkit control.
class iControl {
public:
    iControl(int32_t tag, const CRect& rect) : tag(tag), viewRect(rect) {}
    virtual ~iControl() = default;
    virtual int32_t getTag() { return tag; }
    virtual float getValue() { return value; }
    virtual void setValue(float v) { value = v; }
    // The implementing view gives these their effect.
    virtual void setDirty(bool state) { (void)state; }
    virtual void setViewSize(const CRect& rect, bool invalidate) {
        (void)rect;
        (void)invalidate;
    }
    virtual void setMouseableArea(const CRect& rect) { (void)rect; }
    virtual void setBackground(CBitmap* background) { (void)background; }
    virtual CRect* getViewRect() { return &viewRect; }

    int32_t tag;
    float value = 0;
    CRect viewRect;
};

// Stands for an iControl in the registry; never added to a container.
class iControlWrapper : public CControl {
public:
    explicit iControlWrapper(iControl* control);

    int32_t getTag() const override { return control->getTag(); }
    float getValue() const override { return control->getValue(); }
    void setValue(float v) override { control->setValue(v); }
    void setDirty(bool state = true) override { control->setDirty(state); }
    void setViewSize(const CRect& rect, bool invalidate = true) override {
        control->setViewSize(rect, invalidate);
    }
    void setMouseableArea(const CRect& rect) override { control->setMouseableArea(rect); }
    void setBackground(CBitmap* background) override { control->setBackground(background); }

    iControl* control;  // borrowed
};

class CGViewContainer : public CViewContainer, public iCGinterface {
public:
    CGViewContainer(const CRect& size, CFrame* frame, CBitmap* background, bool hidden);

    // Stores the state, shows or hides the view and marks it dirty.
    virtual void setHidden(bool hidden);
    bool isHidden() const { return hidden; }

    CCView* getChildList() override { return getFirstViewNode(); }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    bool hitTest(const CPoint& where, int32_t buttons = -1) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                 int32_t buttons) override;
    bool isTypeOf(const char* type) const override;

    bool hidden;
};

// A CGViewContainer whose background is a blank bitmap of its size, filled at attach with what
// its parents' backgrounds have under it.
class nCGViewContainer : public CGViewContainer {
public:
    nCGViewContainer(const CRect& size, CFrame* frame, bool hidden);
    ~nCGViewContainer() override;

    bool attached(CView* parent) override;

    BitmapRef<CDIB> backgroundDIB;
};

class CGFrame : public CFrame, public iCGinterface {
public:
    CGFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);

    CCView* getChildList() override { return getFirstViewNode(); }
    // A mouse-down on a control whose tag the callback claims is answered 3 and reaches no
    // view; any other goes to the frame's views.
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    // The modal view, else the direct child under the point, also while a view tracks the
    // mouse; but not a control while another control holds the drag.
    using CFrame::onWheel;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance,
                 int32_t buttons) override;

    iVSTFrameCallbackInterface* callback = nullptr;  // borrowed
};

// [any-thread] The count of live editors in the process.
extern std::atomic<int32_t> editorInstanceCount;

// Host colour index i selects entry (i + 1) mod 5, the modulo taken non-negative.
inline constexpr CColor kHighlightColours[5] = {kBlackCColor, kRedCColor, kBlueCColor, kGreenCColor,
                                                kYellowCColor};
CColor highlightColourOf(int32_t colourIndex);

class VGEditor : public AEffGUIEditor,
                 public CControlListener,
                 public iVSTFrameCallbackInterface,
                 public EditorHostInterface {
public:
    explicit VGEditor(AudioEffect* effect);
    // Closes the editor first when it is open; the last editor of the process frees the
    // shared skin bitmaps.
    ~VGEditor() override;

    // ---- The platform editor's operations ([ui-thread]) ----
    void close() override;
    // The frame's idle (redraws the dirty views); nothing without a frame.
    void idle() override;
    // The tab key is left to the host (false); any other key goes to the frame.
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    // [any-thread] On the editor's UI thread (the one that constructed or last opened it) every
    // registered control of the tag takes the value at once (applyParameter) and is marked
    // dirty; drawing happens at the next idle. Nothing there without a frame. From any other
    // thread the value is only recorded, without a lock or an allocation, and reaches the
    // controls at the UI thread's next idle (the latest value of each tag, in tag order); tags
    // from kRecordedTags on are not recorded.
    void setParameter(VstInt32 index, float value) override;
    bool setKnobMode(VstInt32 mode) override;

    // ---- The editor's own ([ui-thread]) ----
    // Builds the frame in the parent window and the views from the layout; true, whether or
    // not the layout loaded.
    virtual bool openFromResource(void* parent, const char* resourceName);
    // Remembers (on) or forgets the highlight and outlines every highlightable control of the
    // tag. A request made while closed is applied after the next build.
    void setHighlight(int32_t tag, bool on, int16_t colourIndex) override;
    // The inner outline, cyan for an even which, magenta for an odd; not remembered.
    virtual void setInnerHighlight(int32_t tag, bool on, int32_t which);
    virtual void reapplyHighlights();
    virtual void getParameterDisplay(int32_t index, char* text, bool alternate);
    virtual float getParameter(int32_t index);
    virtual void getParameterName(int32_t index, char* text);
    // The text read as a decimal number (0 when it does not start with one), sent through the
    // effect's setParameterAutomated.
    virtual void setParameterFromText(int32_t index, const char* text, bool alternate);
    virtual void getParameterLabel(int32_t index, char* text);
    // ---- The UI builder ----
    // Builds the layout of that name (an "xml" resource) into the frame from a zero-terminated
    // copy of its bytes; a missing resource builds nothing.
    virtual void loadUI(const char* resourceName);
    // Parses the text in place (it is written into), builds the views of the root's children
    // into the frame and rebuilds the registry; nothing for a null text or a length of 0.
    // What was read before a parse error is built.
    virtual void buildFromText(char* text, size_t length);
    // The subclass's factory for the element names the builder does not know: a new view (the
    // builder takes over its reference) or null to leave the element and its children out.
    // The base knows none.
    virtual CView* createCustomControl(const char* name, const CRect& rect,
                                       CControlListener* listener, int32_t tag, CFrame* frame,
                                       const CPoint& offset, const CPoint& handleOffset,
                                       const char* const* attributes);
    // Builds first and its later siblings into parent, their children into their views, in
    // document order and without recursion. Elements nested deeper than kMaxLayoutDepth
    // levels below first are left out, with one message for the whole build.
    virtual void buildViews(const XmlNode* first, CFrame* frame, CViewContainer* parent,
                            CControlListener* listener);
    static constexpr int32_t kMaxLayoutDepth = 64;
    virtual void rebuildControlList();
    // Adds a container's descendants to the registry, depth first in child-list order; a page
    // (an iControl that is also a container) comes before its children.
    virtual void registerControls(iCGinterface* container);
    virtual void clearControls();
    // Entry index of the registry; an index outside it gives the frame's direct child of that
    // number when it is a control. Null without a frame.
    virtual CControl* getControl(int32_t index);
    virtual int32_t getControlTag(int32_t index);
    // The smallest index above after whose tag equals tag, -1 when there is none.
    virtual int32_t findNextControl(int32_t tag, int32_t after);
    // The value of the first control of the tag, -1 when there is none.
    virtual float getValueOfTag(int32_t tag);
    virtual int32_t getControlCount();

    // Attribute lookup of the layout (names without regard to case; an unquoted value is the
    // token after its name). The node forms read the element's attribute list.
    virtual const char* findAttribute(const char* const* attributes, const char* name);
    virtual const char* getAttributeString(const char* const* attributes, const char* name);
    virtual const char* getNodeString(const XmlNode* node, const char* name);
    // Read as "%d" does (white space, a sign, decimal digits); 0 when absent or not a number.
    virtual int32_t getAttributeInt(const char* const* attributes, const char* name);
    virtual int32_t getNodeInt(const XmlNode* node, const char* name);
    // "true" or "false" in any case, else the integer value not 0; false when absent.
    virtual bool getAttributeBool(const char* const* attributes, const char* name);
    virtual bool getNodeBool(const XmlNode* node, const char* name);
    // The shared bitmap whose resource id the attribute holds; null for 0 or a missing one.
    // The second entry is the same operation.
    virtual CDIB* getAttributeBitmap(const char* const* attributes, const char* name);
    virtual CDIB* getAttributeBitmap2(const char* const* attributes, const char* name);

    // [ui-thread] What setParameter does on the UI thread: every registered control of the tag
    // takes the value and is marked dirty. Nothing without a frame.
    virtual void applyParameter(int32_t index, float value);
    // [ui-thread] The values other threads recorded since the last call reach the controls
    // (applyParameter); idle runs it first. Nothing without a frame.
    virtual void applyRecordedParameters();
    // [any-thread] Whether the caller runs on the editor's UI thread.
    bool onUiThread() const;
    // Tags 0 .. kRecordedTags - 1 are recorded when set from another thread.
    static constexpr int32_t kRecordedTags = 2048;

    // ---- As the controls' listener ----
    void valueChanged(CControl* control) override;

    // ---- As the frame's callback ----
    void getTagAt(int32_t x, int32_t y, int32_t* tag) override;
    int32_t onFrameEvent(int32_t kind, int32_t tag) override;

    CGFrame* getFrame() const { return frame_; }

    // ---- For the host view ----
    void setFrameCallback(iVSTFrameCallbackInterface* callback) override {
        frameCallback = callback;
    }
    CFrame* getHostFrame() override { return frame_; }
    const std::map<int32_t, int32_t>& getHighlights() const { return highlights_; }

    // The host side's callback; set and cleared by the host adapter only.
    iVSTFrameCallbackInterface* frameCallback = nullptr;

protected:
    // What the frame asks of its editor: edits of a tag reach the effect through the editor's
    // own beginEdit and endEdit (a product editor may widen a gesture); knobs follow the
    // editor's knob mode.
    class FrameEditor : public VSTGUIEditorInterface {
    public:
        explicit FrameEditor(VGEditor& owner) : owner_(owner) {}
        void beginEdit(int32_t index) override { owner_.beginEdit(index); }
        void endEdit(int32_t index) override { owner_.endEdit(index); }
        int32_t getKnobMode() const override { return owner_.knobMode_; }

    private:
        VGEditor& owner_;
    };

    CGFrame* frame_ = nullptr;  // while open
    FrameEditor frameEditor_{*this};
    int32_t knobMode_ = kCircularMode;
    bool inIdle_ = false;

    // The UI thread and the values other threads set for it (a dirty bit per tag, the latest
    // value of each).
    std::atomic<std::thread::id> uiThread_;
    std::array<std::atomic<float>, kRecordedTags> recordedValues_{};
    std::array<std::atomic<uint64_t>, kRecordedTags / 64> recordedTags_{};

    std::map<int32_t, int32_t> highlights_;  // tag to host colour index
    std::vector<CControl*> controls_;        // borrowed, registration order
    std::vector<int32_t> controlTags_;
    std::vector<iControlWrapper*> wrappers_;  // owned
};
