// The GUI object with the real effect-parameters object, a recording editor in place of the
// effect's and recording view containers of the test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "aax/AAXWrap_GUI.h"
#include "aax/AAXWrap_Parameters.h"
#include "core/EditorHost.h"
#include "dsp/Plug.h"
#include "platform/vst/AEffEditor.h"
#include "platform/vstgui/CFrame.h"
#include "platform/win/KeyState.h"
#include "platform_aax/FakeController.h"
#include "support/ConfigHome.h"

namespace {

const auto* const configHome = ::testing::AddGlobalTestEnvironment(new ConfigHome("aax_gui"));

class RecordingFrame : public CFrame {
public:
    RecordingFrame(const CRect& size, void* window) : CFrame(size, window, nullptr) {}
    void drawRect(CDrawContext* context, const CRect& rect) override {
        drawn.push_back(rect);
        CFrame::drawRect(context, rect);
    }
    std::vector<CRect> drawn;
};

// Stands in for the product editor: what the host view calls, in order.
class RecordingEditor : public AEffGUIEditor, public EditorHostInterface {
public:
    explicit RecordingEditor(AudioEffect* effect) : AEffGUIEditor(effect) {
        rect.right = 776;
        rect.bottom = 675;
    }
    bool open(void* window) override {
        log.push_back("open");
        openedIn = window;
        frame = std::make_unique<RecordingFrame>(CRect(0, 0, rect.right, rect.bottom), window);
        // The product editor reports its size while it opens, before the host view knows its
        // frame.
        if (callback != nullptr) callback->onFrameEvent(kFrameEventSizeChanged, 0);
        return true;
    }
    void close() override {
        log.push_back("close");
        frame.reset();
    }
    void idle() override {
        log.push_back("idle");
        if (frame) frame->idle();
    }
    void setFrameCallback(iVSTFrameCallbackInterface* c) override {
        log.push_back(c != nullptr ? "callback" : "no callback");
        callback = c;
    }
    void setHighlight(int32_t tag, bool on, int16_t colour) override {
        highlights.push_back({tag, on, colour});
    }
    CFrame* getHostFrame() override { return frame.get(); }
    void setHeight(int h) { rect.bottom = static_cast<VstInt16>(h); }

    struct Highlight {
        int32_t tag;
        bool on;
        int16_t colour;
    };
    std::vector<std::string> log;
    std::vector<Highlight> highlights;
    std::unique_ptr<RecordingFrame> frame;
    iVSTFrameCallbackInterface* callback = nullptr;
    void* openedIn = nullptr;
};

class RecordingContainer : public AAX_CRefCounted<AAX_IOffscreenViewContainer> {
public:
    RecordingContainer(int32_t type, void* ptr) : type_(type), ptr_(ptr) {}
    AAX_Result QueryInterface(AAX_IID iid, void** out) override {
        if (out != nullptr && iid == AAX_IViewContainer::kIID) {
            *out = static_cast<AAX_IViewContainer*>(this);
            AddRef();
            return AAX_SUCCESS;
        }
        if (iid == AAX_IOffscreenViewContainer::kIID &&
            type_ != AAX_eViewContainer_Type_Offscreen) {
            if (out != nullptr) *out = nullptr;
            return AAX_ERROR_NO_INTERFACE;
        }
        return AAX_CRefCounted<AAX_IOffscreenViewContainer>::QueryInterface(iid, out);
    }
    int32_t GetType() override { return type_; }
    void* GetPtr() override { return ptr_; }
    AAX_Result GetModifiers(uint32_t* modifiers) override {
        if (modifiers != nullptr) *modifiers = 0;
        return modifiersAnswer;
    }
    AAX_Result SetViewSize(const AAX_Point& size) override {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }
    AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) override {
        downs.push_back({id, modifiers});
        return downAnswer;
    }
    AAX_Result HandleParameterMouseDrag(AAX_CParamID, uint32_t) override {
        return AAX_ERROR_UNIMPLEMENTED;
    }
    AAX_Result HandleParameterMouseUp(AAX_CParamID id, uint32_t modifiers) override {
        ups.push_back({id, modifiers});
        return upAnswer;
    }
    void FramePainted(const uint8_t* bgra, int32_t width, int32_t height, int32_t stride,
                      const AAX_Rect& changed) override {
        ++paints;
        lastChanged = changed;
        paintedWidth = width;
        paintedHeight = height;
        EXPECT_NE(bgra, nullptr);
        EXPECT_GE(stride, width * 4);
    }

    struct Call {
        std::string id;
        uint32_t modifiers;
    };
    AAX_Result modifiersAnswer = AAX_SUCCESS;
    AAX_Result downAnswer = AAX_ERROR_UNIMPLEMENTED;
    AAX_Result upAnswer = AAX_ERROR_UNIMPLEMENTED;
    std::vector<AAX_Point> sizes;
    std::vector<Call> downs, ups;
    int paints = 0, paintedWidth = 0, paintedHeight = 0;
    AAX_Rect lastChanged;

private:
    int32_t type_;
    void* ptr_;
};

using ContainerRef = AAX_Ref<RecordingContainer>;

ContainerRef container(int32_t type, void* ptr = nullptr) {
    return ContainerRef(new RecordingContainer(type, ptr));
}

int windowA = 0, windowB = 0;  // stand-ins for two native window handles

class AAXWrapGUITest : public ::testing::Test {
protected:
    void SetUp() override {
        parameters_ = static_cast<AAXWrap_Parameters*>(AAXWrap_Parameters::Create());
        ASSERT_NE(parameters_, nullptr);
        ASSERT_EQ(parameters_->Initialize(&controller_), AAX_SUCCESS);
        effect_ = parameters_->getEffect();
        ownEditor_ = effect_->getEditor();
        editor_ = new RecordingEditor(effect_);
        gui_ = static_cast<AAX_IEffectGUI*>(AAXWrap_GUI::Create());
        ASSERT_NE(gui_, nullptr);
        win::headlessKeyState().releaseAll();
        win::headlessKeyState().setButtonsSwapped(false);
    }
    void TearDown() override {
        if (gui_ != nullptr) gui_->Release();
        delete editor_;
        effect_->setEditor(ownEditor_);
        parameters_->Release();
        win::headlessKeyState().releaseAll();
        win::headlessKeyState().setButtonsSwapped(false);
    }
    AAXWrap_GUI& wrap() { return *static_cast<AAXWrap_GUI*>(gui_); }
    void bind() {
        ASSERT_EQ(gui_->Initialize(static_cast<AAX_IEffectParameters*>(parameters_)), AAX_SUCCESS);
    }
    std::string idOf(int index) {
        AAX_CString id;
        EXPECT_EQ(parameters_->GetParameterIDFromIndex(index, &id), AAX_SUCCESS);
        return id.StdString();
    }

    FakeController controller_;
    AAXWrap_Parameters* parameters_ = nullptr;
    Plug* effect_ = nullptr;
    AEffEditor* ownEditor_ = nullptr;
    RecordingEditor* editor_ = nullptr;
    AAX_IEffectGUI* gui_ = nullptr;
};

TEST_F(AAXWrapGUITest, InitializeBindsTheInstanceAndItsEditor) {
    EXPECT_EQ(gui_->Initialize(nullptr), AAX_ERROR_NULL_ARGUMENT);
    AAX_Point size;
    EXPECT_EQ(gui_->GetViewSize(&size), AAX_ERROR_NULL_OBJECT);  // no editor yet
    // An object without our effect parameters binds nothing.
    ContainerRef notParameters = container(AAX_eViewContainer_Type_NativeWindow, &windowA);
    EXPECT_EQ(gui_->Initialize(notParameters.get()), AAX_ERROR_NULL_OBJECT);
    bind();
    EXPECT_EQ(gui_->GetViewSize(nullptr), AAX_ERROR_NULL_ARGUMENT);
    ASSERT_EQ(gui_->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.horz, 776.0f);
    EXPECT_EQ(size.vert, 675.0f);
    editor_->setHeight(575);
    ASSERT_EQ(gui_->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.horz, 776.0f);
    EXPECT_EQ(size.vert, 575.0f);
    EXPECT_EQ(gui_->NotificationReceived(0, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(gui_->ParameterUpdated(""), AAX_SUCCESS);
    AAX_CString label;
    EXPECT_EQ(gui_->GetCustomLabel(0, &label), AAX_ERROR_NULL_OBJECT);
}

TEST_F(AAXWrapGUITest, ANativeWindowOpensTheEditorAndHearsItsSizeOnce) {
    bind();
    ContainerRef a = container(AAX_eViewContainer_Type_NativeWindow, &windowA);
    ASSERT_EQ(gui_->SetViewContainer(a.get()), AAX_SUCCESS);
    EXPECT_EQ(editor_->log, (std::vector<std::string>{"callback", "open"}));
    EXPECT_EQ(editor_->openedIn, &windowA);
    // The report made while opening found no frame yet; the one after the open arrives.
    ASSERT_EQ(a->sizes.size(), 1u);
    EXPECT_EQ(a->sizes[0].horz, 776.0f);
    EXPECT_EQ(a->sizes[0].vert, 675.0f);
    // The editor shrinks: its size event reaches the container.
    editor_->setHeight(575);
    EXPECT_EQ(wrap().onFrameEvent(kFrameEventSizeChanged, 0), 0);
    ASSERT_EQ(a->sizes.size(), 2u);
    EXPECT_EQ(a->sizes[1].vert, 575.0f);
    EXPECT_EQ(a->paints, 0);  // a window gets no pixels
}

TEST_F(AAXWrapGUITest, ASecondContainerClosesOnceAndReopensThere) {
    bind();
    ContainerRef a = container(AAX_eViewContainer_Type_NativeWindow, &windowA);
    ContainerRef b = container(AAX_eViewContainer_Type_NativeWindow, &windowB);
    gui_->SetViewContainer(a.get());
    editor_->log.clear();
    gui_->SetViewContainer(b.get());
    EXPECT_EQ(editor_->log, (std::vector<std::string>{"no callback", "close", "callback", "open"}));
    EXPECT_EQ(editor_->openedIn, &windowB);
    EXPECT_EQ(a->sizes.size(), 1u);
    EXPECT_EQ(b->sizes.size(), 1u);
    EXPECT_EQ(a->ReferenceCount(), 1u);  // the old container was let go
    // Null clears the callback before it closes.
    editor_->log.clear();
    gui_->SetViewContainer(nullptr);
    EXPECT_EQ(editor_->log, (std::vector<std::string>{"no callback", "close"}));
    EXPECT_EQ(b->ReferenceCount(), 1u);
}

TEST_F(AAXWrapGUITest, OtherContainerTypesOpenNothing) {
    bind();
    for (int32_t type :
         {int32_t{AAX_eViewContainer_Type_Null}, int32_t{AAX_eViewContainer_Type_NSView},
          int32_t{AAX_eViewContainer_Type_UIView}, int32_t{77}}) {
        ContainerRef c = container(type, &windowA);
        editor_->log.clear();
        gui_->SetViewContainer(c.get());
        EXPECT_EQ(std::count(editor_->log.begin(), editor_->log.end(), "open"), 0) << type;
        EXPECT_TRUE(c->sizes.empty()) << type;
    }
}

TEST_F(AAXWrapGUITest, UninitializeClosesAndForgetsTheEditor) {
    bind();
    ContainerRef a = container(AAX_eViewContainer_Type_NativeWindow, &windowA);
    gui_->SetViewContainer(a.get());
    editor_->log.clear();
    EXPECT_EQ(gui_->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ(editor_->log, (std::vector<std::string>{"no callback", "close"}));
    AAX_Point size;
    EXPECT_EQ(gui_->GetViewSize(&size), AAX_ERROR_NULL_OBJECT);
    // Nothing opens without the instance.
    editor_->log.clear();
    gui_->SetViewContainer(a.get());
    EXPECT_TRUE(editor_->log.empty());
    gui_->SetViewContainer(nullptr);
    // A second Initialize lets go of the first binding (and its open editor) first.
    bind();
    gui_->SetViewContainer(a.get());
    editor_->log.clear();
    bind();
    EXPECT_EQ(editor_->log, (std::vector<std::string>{"no callback", "close"}));
}

TEST_F(AAXWrapGUITest, DrawTruncatesTheAreaAndKeepsItInTheFrame) {
    bind();
    ContainerRef a = container(AAX_eViewContainer_Type_NativeWindow, &windowA);
    EXPECT_EQ(gui_->Draw(nullptr), AAX_SUCCESS);
    AAX_Rect area;
    area.top = 10;
    area.left = 20;
    area.width = 30.5f;
    area.height = 40.9f;
    EXPECT_EQ(gui_->Draw(&area), AAX_SUCCESS);  // no frame yet: nothing
    gui_->SetViewContainer(a.get());
    ASSERT_TRUE(editor_->frame);
    editor_->frame->drawn.clear();
    EXPECT_EQ(gui_->Draw(&area), AAX_SUCCESS);
    ASSERT_EQ(editor_->frame->drawn.size(), 1u);
    const CRect r = editor_->frame->drawn[0];
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 50);
    // An area that is not finite draws nothing; one beyond the frame is cut to it.
    editor_->frame->drawn.clear();
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        AAX_Rect b = area;
        b.width = bad;
        gui_->Draw(&b);
    }
    EXPECT_TRUE(editor_->frame->drawn.empty());
    AAX_Rect huge{-1e30f, -1e30f, 3e30f, 3e30f};
    gui_->Draw(&huge);
    ASSERT_EQ(editor_->frame->drawn.size(), 1u);
    EXPECT_EQ(editor_->frame->drawn[0], CRect(0, 0, 776, 675));
}

TEST_F(AAXWrapGUITest, AMouseDownOnAParameterIsOfferedToTheHost) {
    bind();
    ContainerRef a = container(AAX_eViewContainer_Type_NativeWindow, &windowA);
    EXPECT_EQ(wrap().onFrameEvent(kFrameEventMouseDown, 1), 0);  // no container: nothing asked
    gui_->SetViewContainer(a.get());
    // The host takes it at its mouse-down, else at its mouse-up, else the editor keeps it.
    a->downAnswer = AAX_SUCCESS;
    EXPECT_EQ(wrap().onFrameEvent(kFrameEventMouseDown, 1), 1);
    ASSERT_EQ(a->downs.size(), 1u);
    EXPECT_EQ(a->downs[0].id, idOf(1));
    EXPECT_EQ(a->downs[0].modifiers, 0u);
    EXPECT_TRUE(a->ups.empty());
    a->downAnswer = AAX_ERROR_UNIMPLEMENTED;
    a->upAnswer = AAX_SUCCESS;
    EXPECT_EQ(wrap().onFrameEvent(kFrameEventMouseDown, 2), 1);
    EXPECT_EQ(a->ups.size(), 1u);
    a->upAnswer = AAX_ERROR_UNIMPLEMENTED;
    EXPECT_EQ(wrap().onFrameEvent(kFrameEventMouseDown, 2), 0);
    // GUI tags and no tag are not offered.
    a->downs.clear();
    a->ups.clear();
    EXPECT_EQ(wrap().onFrameEvent(kFrameEventMouseDown, 500), 0);
    EXPECT_EQ(wrap().onFrameEvent(kFrameEventMouseDown, -1), 0);
    EXPECT_EQ(wrap().onFrameEvent(7, 1), 0);
    EXPECT_TRUE(a->downs.empty());
    EXPECT_TRUE(a->ups.empty());
}

TEST_F(AAXWrapGUITest, TheSecondaryButtonAddsItsModifier) {
    bind();
    ContainerRef a = container(AAX_eViewContainer_Type_NativeWindow, &windowA);
    gui_->SetViewContainer(a.get());
    struct Case {
        bool swapped;
        int key;
        AAX_Result modifiersAnswer;
        uint32_t want;
    } cases[] = {
            {false, win::VK_RBUTTON, AAX_SUCCESS, AAX_eModifiers_SecondaryButton},
            {false, win::VK_LBUTTON, AAX_SUCCESS, 0},
            {true, win::VK_LBUTTON, AAX_SUCCESS, AAX_eModifiers_SecondaryButton},
            {true, win::VK_RBUTTON, AAX_SUCCESS, 0},
            {false, win::VK_RBUTTON, AAX_ERROR_UNIMPLEMENTED, 0},
    };
    for (const Case& c : cases) {
        win::headlessKeyState().releaseAll();
        win::headlessKeyState().setButtonsSwapped(c.swapped);
        win::headlessKeyState().setKeyDown(c.key, true);
        a->modifiersAnswer = c.modifiersAnswer;
        a->downs.clear();
        wrap().onFrameEvent(kFrameEventMouseDown, 3);
        ASSERT_EQ(a->downs.size(), 1u);
        EXPECT_EQ(a->downs[0].modifiers, c.want) << c.swapped << " " << c.key;
    }
}

TEST_F(AAXWrapGUITest, HighlightsReachTheEditorByParameterIndex) {
    bind();
    EXPECT_EQ(gui_->SetControlHighlightInfo(idOf(3).c_str(), true, 2), AAX_SUCCESS);
    EXPECT_EQ(gui_->SetControlHighlightInfo("nope", true, 1), AAX_SUCCESS);
    EXPECT_EQ(gui_->SetControlHighlightInfo(idOf(3).c_str(), false, 0), AAX_SUCCESS);
    ASSERT_EQ(editor_->highlights.size(), 2u);
    EXPECT_EQ(editor_->highlights[0].tag, 3);
    EXPECT_TRUE(editor_->highlights[0].on);
    EXPECT_EQ(editor_->highlights[0].colour, 2);
    EXPECT_FALSE(editor_->highlights[1].on);
}

TEST_F(AAXWrapGUITest, AnOffscreenContainerGetsThePixelsAndGivesInput) {
    bind();
    ContainerRef o = container(AAX_eViewContainer_Type_Offscreen);
    ASSERT_EQ(gui_->SetViewContainer(o.get()), AAX_SUCCESS);
    EXPECT_EQ(editor_->log, (std::vector<std::string>{"callback", "open"}));
    EXPECT_EQ(editor_->openedIn, nullptr);
    ASSERT_GE(o->paints, 1);
    EXPECT_EQ(o->paintedWidth, 776);
    EXPECT_EQ(o->paintedHeight, 675);
    // The first hand-over changes the whole frame.
    EXPECT_EQ(o->lastChanged.width, 776.0f);
    EXPECT_EQ(o->lastChanged.height, 675.0f);
    // Idle paints what is dirty and hands it over; nothing new, nothing handed over.
    const int before = o->paints;
    editor_->frame->invalid();
    gui_->TimerWakeup();
    gui_->TimerWakeup();
    EXPECT_EQ(o->paints, before + 1);

    void* found = nullptr;
    ASSERT_EQ(gui_->QueryInterface(AAX_IOffscreenView::kIID, &found), AAX_SUCCESS);
    AAX_Ref<AAX_IOffscreenView> view(static_cast<AAX_IOffscreenView*>(found));
    // An empty frame does not handle clicks; the calls reach it all the same.
    EXPECT_EQ(view->MouseDown(10, 10, kLButton), static_cast<AAX_Result>(kMouseEventNotHandled));
    EXPECT_GE(view->MouseMoved(12, 12, 0), 0);
    EXPECT_GE(view->MouseUp(10, 10, 0), 0);
    EXPECT_EQ(view->Wheel(10, 10, 120, 0), 0);
    gui_->SetViewContainer(nullptr);
    EXPECT_EQ(view->MouseDown(10, 10, kLButton), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(view->KeyDown('a', 0, 0), AAX_ERROR_NULL_OBJECT);
}

}  // namespace
