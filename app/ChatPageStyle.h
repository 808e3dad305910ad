// The chat pages' own style sheet, made from the look the skin gives its menus and tooltips (its
// text on its own surfaces), so the pages wear the colours and font of the skin in use rather than
// the browser's white. The chat lines keep their markup: the style gives their fixed black text
// the skin's text colour and their blue names the skin's highlight, which a dark page would
// otherwise swallow.
#pragma once

#include "platform/skin/skin_interfaces.h"

#include <string>

std::string ChatPageStyle(const SkinMenuLook& look);
