#include "editor/BezierGraph.h"

#include "dsp/Plug.h"
#include "editor/toolkit/ClipboardText.h"
#include "editor/toolkit/Rasterizer.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kTableSize = BezierCurve::kWidth;  // the graph's render of the curve
constexpr float kCurveStep = BezierCurve::kRenderStep;

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

CRect grown(const CRect& box, CCoord by) {
    return CRect(box.left - by, box.top - by, box.right + by, box.bottom + by);
}

bool samePoint(const BezierPoint& a, const BezierPoint& b) { return a.x == b.x && a.y == b.y; }

// Whether two curves have the same segments: the shape, not the change flags.
bool sameShape(const BezierCurve& a, const BezierCurve& b) {
    if (a.count != b.count) return false;
    const int n = std::clamp<int>(a.count, 0, BezierCurve::kMaxSegments);
    for (int i = 0; i < n; ++i) {
        const BezierSegment& s = a.segments[i];
        const BezierSegment& t = b.segments[i];
        if (!samePoint(s.start, t.start) || !samePoint(s.end, t.end) ||
            !samePoint(s.control1, t.control1) || !samePoint(s.control2, t.control2))
            return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Drawing a curve

void drawCurveSegment(const BezierSegment& s, const PixelBuffer& target, float step,
                      float lineWidth, float opacity, BezierPoint o) {
    BezierCurve::forEachChord(s, step, [&](float x0, float y0, float x1, float y1) {
        drawLineAA(target, o.x + x0, o.y + y0, o.x + x1, o.y + y1, lineWidth, 235, 227, 212,
                   opacity);
    });
}

void drawCurveHandles(const PixelBuffer& target, const BezierSegment& s, bool drawStart,
                      BezierPoint o) {
    const auto at = [&](const BezierPoint& p) { return BezierPoint{o.x + p.x, o.y + p.y}; };
    const BezierPoint start = at(s.start), end = at(s.end);
    const BezierPoint c1 = at(s.control1), c2 = at(s.control2);
    if (drawStart) drawSquareHandle(target, 125, 170, 194, 0.5f, start.x, start.y, 5.0);
    drawDiscHandle(130, 116, 61, 1.0f, c1.x, c1.y, 3.0, target);
    drawDiscHandle(130, 116, 61, 1.0f, c2.x, c2.y, 3.0, target);
    drawSquareHandle(target, 125, 170, 194, 0.5f, end.x, end.y, 5.0);
    drawLineAA(target, start.x, start.y, c1.x, c1.y, 1.0f, 194, 180, 125, 1.0f);
    drawLineAA(target, end.x, end.y, c2.x, c2.y, 1.0f, 194, 180, 125, 1.0f);
}

void drawCurve(const PixelBuffer& target, const BezierCurve& curve, float lineWidth, float opacity,
               float step, BezierPoint origin) {
    const int n = std::clamp<int>(curve.count, 0, BezierCurve::kMaxSegments);
    for (int i = 0; i < n; ++i) {
        drawCurveSegment(curve.segments[i], target, step, lineWidth, opacity, origin);
        drawCurveHandles(target, curve.segments[i], i == 0, origin);
    }
}

// ---------------------------------------------------------------------------------------------
// BezierGraph

BezierGraph::BezierGraph(CControlListener* listener, const CRect& curveBox, int32_t tag,
                         BezierCurve* curve, Plug* owner)
    : nControl(grown(curveBox, kHandleMargin), listener, tag), curve_(curve), owner_(owner),
      table_(static_cast<size_t>(kTableSize), 0.0f) {
    cache_.reset(new CDIB(width, height));
    menu_.reset(new COptionMenu(curveBox, this, 0, nullptr, nullptr, 0));
    menu_->addEntry("Copy");
    menu_->addEntry("Paste");
    menu_->addSeparator();
    menu_->addEntry("Linearize All");
    menu_->addEntry("Linearize Segment");
}

std::unique_lock<std::recursive_mutex> BezierGraph::lockCurve() const {
    return owner_ != nullptr ? owner_->lockCurves() : std::unique_lock<std::recursive_mutex>();
}

bool BezierGraph::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "BezierGraph") == 0) || nControl::isTypeOf(type);
}

bool BezierGraph::attached(CView* parent) {
    nControl::attached(parent);
    copyParentBackground(this, backgroundCopy);
    menu_->attached(parent);  // its pop-up opens relative to the graph's parent
    needsRedraw_ = true;
    return true;
}

CRect BezierGraph::getCurveBox() const { return grown(size, -kHandleMargin); }

BezierPoint BezierGraph::toGraph(const CPoint& where) const {
    return {static_cast<float>(where.x - size.left - kHandleMargin),
            static_cast<float>(where.y - size.top - kHandleMargin)};
}

BezierPoint BezierGraph::snapPoint(float x, float y) const {
    if (!snap_) return {x, y};
    if (subdivideX_ > 0) {
        const float step = static_cast<float>(curveWidth()) / static_cast<float>(subdivideX_ + 1);
        x = step * std::floor(x / step + 0.5f);
    }
    if (subdivideY_ > 0) {
        const float step = static_cast<float>(curveHeight()) / static_cast<float>(subdivideY_ + 1);
        y = step * std::floor(y / step + 0.5f);
    }
    return {x, y};
}

void BezierGraph::notifyListener() {
    if (listener != nullptr) listener->valueChanged(this);
}

template <class Edit>
void BezierGraph::editCurve(Edit&& edit) {
    if (curve_ != nullptr) {
        bool changed = false;
        {
            const auto lock = lockCurve();
            const BezierCurve before = *curve_;
            edit(*curve_);
            changed = !sameShape(before, *curve_);
        }
        // Only a real change is an edit: the listener takes any report as one and shows the
        // shape as custom, which on a random shape would stop its renewal.
        if (changed) notifyListener();
    }
    setDirty(true);
}

CMouseEventResult BezierGraph::onMouseDown(const CPoint& where, int32_t buttons) {
    const BezierPoint p = toGraph(where);
    const float px = p.x, py = p.y;
    float distance2 = 0.0f;
    {
        const auto lock = lockCurve();
        selected_ = curve_ != nullptr ? curve_->hitTest(px, py, &distance2) : -1;
    }
    const bool near = selected_ >= 0 && distance2 <= kHitDistance2;
    const BezierPoint q = snapPoint(px, py);

    if ((buttons & kDoubleClick) || ((buttons & kLButton) && (buttons & kShift))) {
        const int32_t k = selected_;
        editCurve([&](BezierCurve& c) {
            if (buttons & kDoubleClick)
                c.insertPoint(q.x, q.y);
            else if (near)
                c.deletePoint(k);
        });
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons & kRButton) {
        // The menu only: a right-click never moves a point, also when the choice changed the
        // curve under it.
        menuPoint_ = where;
        menu_->setViewSize(CRect(where.x, where.y, where.x + 10, where.y + 10), false);
        menu_->setMouseableArea(CRect(where.x, where.y, where.x + 10, where.y + 10));
        selected_ = -1;
        menu_->onMouseDown(where, kLButton);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!near) selected_ = -1;
    // The press only takes the point; the drag moves it. A click on a point is no edit, not
    // even the fraction of a pixel that would put the point under the pointer.
    return kMouseEventHandled;
}

CMouseEventResult BezierGraph::onMouseUp(const CPoint&, int32_t) { return kMouseEventHandled; }

CMouseEventResult BezierGraph::onMouseMoved(const CPoint& where, int32_t buttons) {
    if (!(buttons & (kLButton | kRButton))) return kMouseEventNotImplemented;
    const BezierPoint p = toGraph(where);
    const BezierPoint q = snapPoint(p.x, p.y);
    const int32_t k = selected_;
    editCurve([&](BezierCurve& c) {
        if (k >= 0) c.movePoint(k, q.x, q.y);
    });
    return kMouseEventHandled;
}

void BezierGraph::valueChanged(CControl* menu) {
    if (menu == nullptr) return;
    const int32_t choice = static_cast<int32_t>(menu->getValue());
    switch (choice) {
        case kCurveMenuCopy: {
            std::string text;
            getCurveText(text);
            setClipboardText(text.c_str());
            return;
        }
        case kCurveMenuPaste: {
            char text[kClipboardTextSize] = {};
            if (curve_ == nullptr || !getClipboardText(text)) return;
            editCurve([&](BezierCurve& c) { c.fromText(text); });
            return;
        }
        case kCurveMenuLinearizeAll:
        case kCurveMenuLinearizeSegment: {
            if (curve_ == nullptr) return;
            const BezierPoint at = toGraph(menuPoint_);
            editCurve([&](BezierCurve& c) {
                c.linearize(choice == kCurveMenuLinearizeAll, at.x, at.y);
            });
            return;
        }
        default: return;
    }
}

void BezierGraph::setSnap(bool on) { snap_ = on; }

void BezierGraph::setSubdivideX(int32_t n) {
    subdivideX_ = std::clamp<int32_t>(n, 0, 15);
    needsRedraw_ = true;
    setDirty(true);
}

void BezierGraph::setSubdivideY(int32_t n) {
    subdivideY_ = std::clamp<int32_t>(n, 0, 15);
    needsRedraw_ = true;
    setDirty(true);
}

void BezierGraph::setCurveText(const char* text) {
    if (curve_ != nullptr && text != nullptr) {
        const auto lock = lockCurve();
        curve_->fromText(text);
    }
    needsRedraw_ = true;
    setDirty(true);
}

void BezierGraph::getCurveText(std::string& text) {
    text.clear();
    if (curve_ == nullptr) return;
    const auto lock = lockCurve();
    curve_->toText(text);
}

void BezierGraph::setPhase(float degrees) {
    phase_ = finiteOr0(degrees);
    needsRedraw_ = true;
    setDirty(true);
}

void BezierGraph::setPlayPosition(float position) {
    const float p = finiteOr0(position);
    if (p == playPosition_) return;
    playPosition_ = p;
    setDirty(true);
}

void BezierGraph::rebuildCache() {
    copyDIBRect(0, 0, width, height, 0, 0, cache_, backgroundCopy);
    const PixelBuffer target = cache_->buffer();
    if (curve_ == nullptr) return;
    BezierCurve curve;
    {
        const auto lock = lockCurve();
        curve = *curve_;
    }
    // The wave as the LFO plays it, shifted by the phase: a fresh table each time, so columns no
    // chord covers show the middle instead of an older curve.
    std::fill(table_.begin(), table_.end(), 0.0f);
    curve.render(kTableSize, table_.data(), kCurveStep);
    // Everything but the handles stays inside the curve's box, which starts at m.
    const float m = static_cast<float>(kHandleMargin);
    const float w = static_cast<float>(curveWidth());
    const float h = static_cast<float>(curveHeight());
    const double offset = static_cast<double>(phase_) * kTableSize / 360.0;
    for (int32_t i = 0; i < curveWidth(); ++i) {
        double position = std::fmod(std::floor(i + offset), static_cast<double>(kTableSize));
        if (position < 0) position += kTableSize;
        const float v = table_[static_cast<size_t>(position)] * 0.5f + 0.5f;
        const float x = m + static_cast<float>(i) + 0.5f;
        drawLineAA(target, x, m + h * (1.0f - v), x, m + h, 1.0f, 12, 40, 61, 1.0f);
    }
    for (int32_t j = 1; j <= subdivideY_; ++j) {
        const float y = m + static_cast<float>(j) * h / static_cast<float>(subdivideY_ + 1);
        drawLineAA(target, m, y, m + w, y, 1.0f, 40, 40, 40, 1.0f);
    }
    for (int32_t j = 1; j <= subdivideX_; ++j) {
        const float x = m + static_cast<float>(j) * w / static_cast<float>(subdivideX_ + 1);
        drawLineAA(target, x, m, x, m + h, 1.0f, 40, 40, 40, 1.0f);
    }
    drawCurve(target, curve, 2.0f, 1.0f, kCurveStep, {m, m});
}

void BezierGraph::draw(CDrawContext* context) {
    if (context == nullptr) return;
    bool curveChanged = false;
    if (curve_ != nullptr) {
        const auto lock = lockCurve();
        curveChanged = curve_->changed;
        curve_->changed = false;
    }
    if (curveChanged || needsRedraw_) {
        needsRedraw_ = false;
        rebuildCache();
    }
    copyDIBRect(0, 0, width, height, 0, 0, drawBuffer, cache_);
    double x = std::fmod(static_cast<double>(playPosition_) * kTableSize, kTableSize);
    if (x < 0) x += kTableSize;
    const float m = static_cast<float>(kHandleMargin);
    drawLineAA(drawBuffer->buffer(), m + static_cast<float>(x), m, m + static_cast<float>(x),
               m + static_cast<float>(curveHeight()), 1.0f, 60, 60, 60, 1.0f);
    drawBuffer->draw(context, size);
    setDirty(false);
}

// ---------------------------------------------------------------------------------------------
// EnvPlot

EnvPlot::EnvPlot(CControlListener* listener, const CRect& size, int32_t tag, Plug* effect)
    : nControl(size, listener, tag), effect_(effect),
      history_(static_cast<size_t>(kHistorySize), 0.0f),
      columns_(static_cast<size_t>(std::max<int32_t>(width, 0)), 0.0f), fresh_(columns_) {}

bool EnvPlot::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "EnvPlot") == 0) || nControl::isTypeOf(type);
}

bool EnvPlot::attached(CView* parent) {
    nControl::attached(parent);
    copyParentBackground(this, backgroundCopy);
    return true;
}

void EnvPlot::columnValues(const float* history, int32_t count, int32_t columns, float* out) {
    if (history == nullptr || out == nullptr || count < 1 || columns < 1) return;
    for (int32_t a = 0; a < columns; ++a) {
        const int64_t first =
                std::min<int64_t>(static_cast<int64_t>(a) * count / columns, count - 1);
        const int64_t end =
                std::max<int64_t>(static_cast<int64_t>(a + 1) * count / columns, first + 1);
        float v = 0.0f;
        for (int64_t k = first; k < end; ++k) {
            const float h = history[k];
            if (std::isfinite(h) && h > v) v = h;
        }
        out[a] = std::min(v, 1.0f);
    }
}

bool EnvPlot::refresh() {
    if (effect_ == nullptr || columns_.empty()) return false;
    effect_->getEnvelopeHistory(history_.data());
    columnValues(history_.data(), kHistorySize, width, fresh_.data());
    if (read_ && fresh_ == columns_) return false;
    columns_.swap(fresh_);
    read_ = true;
    setDirty(true);
    return true;
}

void EnvPlot::draw(CDrawContext* context) {
    if (context == nullptr) return;
    copyDIBRect(0, 0, width, height, 0, 0, drawBuffer, backgroundCopy);
    // A plot drawn before its first tick shows the history as it is now.
    if (!read_) refresh();
    if (effect_ != nullptr && !columns_.empty()) {
        const PixelBuffer target = drawBuffer->buffer();
        for (int32_t a = 0; a < width; ++a) {
            const float x = static_cast<float>(a) + 0.5f;
            drawLineAA(target, x,
                       static_cast<float>(height) * (1.0f - columns_[static_cast<size_t>(a)]), x,
                       static_cast<float>(height), 1.0f, 12, 40, 61, 1.0f);
        }
    }
    drawBuffer->draw(context, size);
    setDirty(false);
}
