#pragma once
// The LFO curve editor and the envelope display.
//
// BezierGraph shows and edits one of the effect's LFO curves in place (436 x 277, the curve's own
// pixel space): the wave it plays as a filled area shifted by the LFO's phase, a grid, the curve
// with its handles and a play head. The view reaches kHandleMargin pixels beyond the curve's box on
// every side, so that the handles of points on its edges are drawn whole (and can be taken there);
// graph coordinates are the curve's, from the box's top-left corner. End and control points are
// dragged (optionally snapped to the grid), a double-click inserts a point, Shift+click deletes the
// point under the pointer and the right button opens a menu: "Copy", "Paste", "Linearize All",
// "Linearize Segment". Every access to the curve holds the effect's curve lock, since the effect's
// own threads read and replace the same record. A press takes the point nearest the pointer (within
// 10 pixels), and the drag that follows moves it there. An edit that changed the curve is reported
// to the listener, which shows the LFO's shape as custom and stores the curve with the program; a
// gesture that changed nothing (a click on a point, a drag in empty space, a delete far from every
// point) is not reported.
//
// EnvPlot draws the envelope follower's recent output (the effect's 8192-value history) as a
// filled area, one column per pixel. The editor has it read the history at every tick; it is
// drawn again only when a column changed.

#include "dsp/BezierCurve.h"
#include "editor/toolkit/CDIB.h"
#include "editor/toolkit/nControl.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/COptionMenu.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class Plug;

// The drawing of a curve into a bitmap (the editor's; the record itself lives with the signal
// side). A segment is walked by forward differences with parameter step and drawn as
// anti-aliased lines; its handles are squares on the end points, discs on the controls and thin
// lines from each end to its control.
// The curve's point (x, y) is drawn at origin + (x, y) of the target.
void drawCurveSegment(const BezierSegment& segment, const PixelBuffer& target, float step,
                      float lineWidth, float opacity, BezierPoint origin = {});
void drawCurveHandles(const PixelBuffer& target, const BezierSegment& segment, bool drawStart,
                      BezierPoint origin = {});
// Every segment and its handles; a shared point is drawn once.
void drawCurve(const PixelBuffer& target, const BezierCurve& curve, float lineWidth, float opacity,
               float step, BezierPoint origin = {});

// Entries of the right-click menu.
enum BezierGraphMenuEntry : int32_t {
    kCurveMenuCopy = 0,
    kCurveMenuPaste = 1,
    kCurveMenuLinearizeAll = 3,
    kCurveMenuLinearizeSegment = 4,
};

class BezierGraph : public nControl, public CControlListener {
public:
    // Squared distance within which a press takes the nearest point (10 pixels).
    static constexpr float kHitDistance2 = 100.0f;
    // How far the view reaches beyond the curve's box: an end point's square handle (half size 5)
    // with its anti-aliased edge.
    static constexpr int32_t kHandleMargin = 6;

    // curveBox: where the curve's space lies (parent coordinates); the view is that box grown by
    // kHandleMargin. curve: the effect's curve of this LFO (borrowed, may be null: then the graph
    // shows the background and edits nothing); owner: the effect whose curve lock guards it, or
    // null for a curve nobody else touches.
    BezierGraph(CControlListener* listener, const CRect& curveBox, int32_t tag, BezierCurve* curve,
                Plug* owner);
    BezierGraph(const BezierGraph&) = delete;
    BezierGraph& operator=(const BezierGraph&) = delete;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, int32_t buttons) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* type) const override;

    // The grid settings: snapping (no redraw), the number of grid lines across and down (0 to
    // 15; anything else is limited to that range).
    virtual void setSnap(bool on);
    virtual void setSubdivideX(int32_t n);
    virtual void setSubdivideY(int32_t n);
    // The curve from a curve text (a text that does not read leaves it as it was), or its text.
    virtual void setCurveText(const char* text);
    virtual void getCurveText(std::string& text);
    // The LFO's phase in degrees, which shifts the filled wave; not finite counts as 0.
    virtual void setPhase(float degrees);
    // Where the LFO is in its cycle, 0..1 (the play head); not finite counts as 0. Only a play
    // head that moved is drawn again.
    virtual void setPlayPosition(float position);

    // The right-click menu's choice.
    void valueChanged(CControl* menu) override;

    // (x, y) rounded to the grid when snapping is on (graph coordinates).
    BezierPoint snapPoint(float x, float y) const;
    // The curve's box in parent coordinates, and its size.
    CRect getCurveBox() const;
    int32_t curveWidth() const { return width - 2 * kHandleMargin; }
    int32_t curveHeight() const { return height - 2 * kHandleMargin; }

    int32_t getSelected() const { return selected_; }
    bool getSnap() const { return snap_; }
    int32_t getSubdivideX() const { return subdivideX_; }
    int32_t getSubdivideY() const { return subdivideY_; }
    float getPhase() const { return phase_; }
    float getPlayPosition() const { return playPosition_; }
    COptionMenu* getMenu() const { return menu_; }
    BezierCurve* getCurve() const { return curve_; }

private:
    std::unique_lock<std::recursive_mutex> lockCurve() const;
    // A point of the parent in graph coordinates.
    BezierPoint toGraph(const CPoint& where) const;
    void rebuildCache();
    void notifyListener();
    // Runs edit on the curve under its lock, reports to the listener when the curve's shape
    // changed, and redraws.
    template <class Edit>
    void editCurve(Edit&& edit);

    BezierCurve* curve_;
    Plug* owner_;
    int32_t subdivideX_ = 0;
    int32_t subdivideY_ = 0;
    bool snap_ = false;
    float phase_ = 0;
    float playPosition_ = 0;
    CPoint menuPoint_;  // the last right-click, in the parent's coordinates
    bool needsRedraw_ = true;
    BitmapRef<CDIB> cache_;  // background, wave, grid and curve
    int32_t selected_ = -1;
    BitmapRef<COptionMenu> menu_;
    std::vector<float> table_;  // the curve rendered across the width
};

class EnvPlot : public nControl {
public:
    static constexpr int32_t kHistorySize = 8192;

    EnvPlot(CControlListener* listener, const CRect& size, int32_t tag, Plug* effect);

    void draw(CDrawContext* context) override;
    bool attached(CView* parent) override;
    bool isTypeOf(const char* type) const override;
    // [ui-thread] Reads the effect's history; marks the plot dirty when a column it shows
    // changed (or it never read one). True when it did.
    bool refresh();

    // The value each column shows: the largest of its share of the history (at least one value
    // each), values not finite as 0 and all limited to 0..1.
    static void columnValues(const float* history, int32_t count, int32_t columns, float* out);

private:
    Plug* effect_;
    std::vector<float> history_;
    std::vector<float> columns_, fresh_;
    bool read_ = false;  // columns_ hold what the history showed at a read
};
