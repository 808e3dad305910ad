// The kinds of source the program shows. The active one is g_nSourceKind (capture/FrameCallback.h);
// the program keeps it in its settings by these numbers, so they never change.
#pragma once

enum SourceKind : int { SourceDevice = 1, SourceImage = 2, SourceVideoFile = 3, SourceDesktop = 4 };
