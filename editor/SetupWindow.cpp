#include "editor/SetupWindow.h"

#include "core/ParameterIds.h"
#include "core/PreferenceStore.h"
#include "dsp/Plug.h"
#include "editor/PresetFolder.h"
#include "platform/vstgui/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr int32_t kRowTop = 10;
constexpr int32_t kRowHeight = 24;
constexpr int32_t kBoxLeft = 150;
constexpr int32_t kBoxStep = 70;
constexpr int32_t kBoxWidth = 60;
constexpr int32_t kTextLeft = 20;
constexpr int32_t kNameLeft = 10;
constexpr int32_t kLabelGap = 6;  // between the label before the "Save" box and the box

const CColor kWhite{255, 255, 255, 255};
const CColor kBlack{0, 0, 0, 255};
const CColor kSelectedText{93, 26, 33, 255};
const CColor kBoxOn{255, 255, 255, 255};
const CColor kBoxOff{128, 128, 128, 128};
const CColor kWarning{255, 170, 90, 255};

const char* const kPageTitles[kMaxSetupTabs - 1] = {
        "Preferences",   "Preferences 2", "Preferences 3", "Preferences 4",
        "Preferences 5", "Preferences 6", "Preferences 7",
};
constexpr char kCreditsTitle[] = "Credits";

constexpr char kVersionLine[] = "Quavorine v1.04";
constexpr char kCreditsDesign[] = "Graphics and design: the Quavorine studio";
constexpr char kCreditsCode[] = "Code: the Quavorine developers";
constexpr char kSlogan[] = "Any pitch, any time, bent to taste.";
constexpr char kSaveLabel[] = "Save current state as default:";
constexpr char kSaveFailed[] = "Not saved: the default bank file could not be written";
constexpr int32_t kSaveFailedBaseline = 232;  // + s: the line under the "Save" box

int32_t toInt(double v) { return static_cast<int32_t>(v); }

}  // namespace

SetupWindow::SetupWindow(CControlListener* listener, const CRect& size, Plug* effect)
    : nControl(size, listener, kGUIPrefsChange), effect_(effect) {
    PreferenceStore& store = getPreferences();
    int32_t largest = 0;
    for (int i = 0; i < getPreferenceCount(store); ++i)
        largest = std::max(largest, getPreferencePage(store, i));
    tabCount_ = std::min(largest, kMaxSetupTabs - 2) + 2;
    setTransparency(true);
}

bool SetupWindow::isTypeOf(const char* type) const {
    return (type != nullptr && std::strcmp(type, "SetupWindow") == 0) || nControl::isTypeOf(type);
}

CView* SetupWindow::newCopy() const { return new SetupWindow(getListener(), size, effect_); }

const char* SetupWindow::tabTitle(int32_t i) const {
    if (i == tabCount_ - 1) return kCreditsTitle;
    if (i < 0 || i >= tabCount_) return nullptr;
    return kPageTitles[i];
}

void SetupWindow::setPage(int32_t n) {
    page_ = n < 0 || n >= tabCount_ ? tabCount_ - 1 : n;
    setDirty(true);
}

int32_t SetupWindow::stripHeight() const { return static_cast<int32_t>(size.height()) / 8; }

void SetupWindow::drawLine(CDrawContext* context, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    context->setFrameColor(kWhite);
    context->moveTo(CPoint(size.left + x1, size.top + y1));
    context->lineTo(CPoint(size.left + x2, size.top + y2));
}

void SetupWindow::drawCenteredText(CDrawContext* context, const CColor& colour, const char* text,
                                   int32_t cx, int32_t y) {
    context->setFontColor(colour);
    if (text == nullptr) return;
    const int32_t w = static_cast<int32_t>(context->getStringWidth(text));
    context->drawString(text, CPoint(size.left + cx - w / 2, size.top + y + 8));
}

void SetupWindow::drawValueBox(CDrawContext* context, int32_t y, bool selected, int32_t x,
                               const char* text) {
    context->setFillColor(selected ? kBoxOn : kBoxOff);
    context->fillRect(
            CRect(size.left + x, size.top + y + 2, size.left + x + kBoxWidth, size.top + y + 20));
    context->setFrameColor(kBlack);
    const CPoint corners[] = {
            {x, y + 2}, {x + 59, y + 2}, {x + 59, y + 19}, {x, y + 19}, {x, y + 2}};
    context->moveTo(CPoint(size.left + corners[0].x, size.top + corners[0].y));
    for (int i = 1; i < 5; ++i)
        context->lineTo(CPoint(size.left + corners[i].x, size.top + corners[i].y));
    drawCenteredText(context, selected ? kSelectedText : kWhite, text, x + 30, y + 8);
}

void SetupWindow::draw(CDrawContext* context) {
    if (context == nullptr) return;
    const int32_t w = static_cast<int32_t>(size.width());
    const int32_t s = stripHeight();
    const double tw = static_cast<double>(w / tabCount_);
    context->setFont(kNormalFontSmall);

    for (int32_t i = 1; i < tabCount_; ++i) drawLine(context, toInt(tw * i), 0, toInt(tw * i), s);
    for (int32_t i = 0; i < tabCount_; ++i)
        if (i != page_) drawLine(context, toInt(tw * i), s, toInt(tw * (i + 1)), s);
    for (int32_t i = 0; i < tabCount_; ++i)
        drawCenteredText(context, kWhite, tabTitle(i), toInt(tw * i + tw * 0.5), s / 2 - 5);

    rowDefinitions_.clear();
    auto text = [&](const char* line, int32_t x, int32_t baseline) {
        context->setFontColor(kWhite);
        context->drawString(line, CPoint(size.left + x, size.top + baseline));
    };
    if (onCredits()) {
        text(kVersionLine, kTextLeft, s + 48);
        text(kCreditsDesign, kTextLeft, s + 68);
        text(kCreditsCode, kTextLeft, s + 88);
        text(kSlogan, kTextLeft, s + 108);
        // The label ends before the box; when it is too wide for one line it takes two.
        const int32_t room = kSaveLeft - kLabelGap - kTextLeft;
        if (context->getStringWidth(kSaveLabel) <= room) {
            text(kSaveLabel, kTextLeft, s + 208);
        } else {
            const std::string label(kSaveLabel);
            size_t cut = label.rfind(' ');
            while (cut != std::string::npos && cut > 0 &&
                   context->getStringWidth(label.substr(0, cut).c_str()) > room)
                cut = label.rfind(' ', cut - 1);
            if (cut == std::string::npos || cut == 0) cut = label.size() / 2;
            text(label.substr(0, cut).c_str(), kTextLeft, s + 201);
            text(label.substr(label[cut] == ' ' ? cut + 1 : cut).c_str(), kTextLeft, s + 211);
        }
        drawValueBox(context, s + 192, saved_, kSaveLeft, "Save");
        if (saveFailed_) {
            context->setFontColor(kWarning);
            context->drawString(kSaveFailed,
                                CPoint(size.left + kTextLeft, size.top + s + kSaveFailedBaseline));
        }
    } else {
        PreferenceStore& store = getPreferences();
        int32_t y = s + kRowTop;
        for (int i = 0; i < getPreferenceCount(store); ++i) {
            if (getPreferencePage(store, i) != page_) continue;
            const std::optional<std::string> name = getPreferenceName(store, i);
            if (!name) continue;
            text(name->c_str(), kNameLeft, y + 16);
            const int32_t chosen = getPreference(*name, store);
            for (int j = 0; j < getPreferenceValueCount(store, i); ++j) {
                const std::optional<std::string> label = getPreferenceValueLabel(store, i, j);
                drawValueBox(context, y, chosen == j, kBoxLeft + kBoxStep * j,
                             label ? label->c_str() : "");
            }
            rowDefinitions_.push_back(i);
            y += kRowHeight;
        }
    }
    rowsShown_ = static_cast<int32_t>(rowDefinitions_.size());
    setDirty(false);
}

void SetupWindow::saveDefaultBank() {
    if (effect_ == nullptr) return;
    // Marked saved only once the whole bank is on the disk; else the page says it is not.
    saveFailed_ = !writeStateFile(*effect_, effect_->getDefaultBankPath(), false, true);
    if (!saveFailed_) saved_ = true;
}

CMouseEventResult SetupWindow::onMouseDown(const CPoint& where, int32_t buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    const int32_t w = static_cast<int32_t>(size.width());
    const int32_t s = stripHeight();
    const int32_t x = static_cast<int32_t>(std::floor(where.x - size.left));
    const int32_t y = static_cast<int32_t>(std::floor(where.y - size.top));
    if (y > 0 && y < s) {
        if (w > 0 && x >= 0) page_ = std::min(x * tabCount_ / w, tabCount_ - 1);
        setDirty(true);
        return kMouseEventHandled;
    }
    if (onCredits()) {
        if (x >= kSaveLeft && x < kSaveRight && y >= s + kSaveTop && y < s + kSaveBottom) {
            saveDefaultBank();
            setDirty(true);
        }
        return kMouseEventHandled;
    }
    const int32_t row = (y - s - kRowTop) / kRowHeight;  // truncated toward zero
    if (row < 0 || row >= rowsShown_) return kMouseEventHandled;
    const int32_t definition = rowDefinitions_[static_cast<size_t>(row)];
    const int32_t column = (x - kBoxLeft) / kBoxStep;
    PreferenceStore& store = getPreferences();
    if (column < 0 || column >= getPreferenceValueCount(store, definition))
        return kMouseEventHandled;
    const std::optional<std::string> name = getPreferenceName(store, definition);
    if (!name) return kMouseEventHandled;
    setPreference(*name, store, column);
    if (getListener() != nullptr) getListener()->valueChanged(this);
    setDirty(true);
    return kMouseEventHandled;
}
