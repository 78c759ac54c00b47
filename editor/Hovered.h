#pragma once
// A mix-in for a toolkit control that is drawn another way while the pointer is over it: the
// pointer entering or leaving sets the state and marks the control dirty.

#include "platform/vstgui/CView.h"

#include <cstdint>

template <typename Base>
class Hovered : public Base {
public:
    using Base::Base;

    CMouseEventResult onMouseEntered(const CPoint&, int32_t) override {
        hovered_ = true;
        this->setDirty(true);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(const CPoint&, int32_t) override {
        hovered_ = false;
        this->setDirty(true);
        return kMouseEventHandled;
    }
    bool isHovered() const { return hovered_; }

protected:
    bool hovered_ = false;
};
