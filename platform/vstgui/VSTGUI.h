#pragma once
// The whole GUI toolkit.

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CControls.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFileSelector.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CParamDisplay.h"
#include "platform/vstgui/CView.h"
#include "platform/vstgui/PngCodec.h"
#include "platform/vstgui/Providers.h"
#include "platform/vstgui/SyntheticInput.h"
#include "platform/vstgui/VSTGUIBase.h"
