// The colour levels: each 0.0 to 1.0 with 0.5 neutral, kept for the three source kinds that have
// them in one table of slots (the settings file holds the table as it is). The frame road applies
// those of a capture device or video file, the preview those of a still image.
#pragma once

#include "capture/SourceKind.h"

#include <array>

constexpr float kNeutralLevel = 0.5f;

using ColourLevelTable = std::array<float, 24>;

constexpr ColourLevelTable NeutralLevelTable()
{
    ColourLevelTable table{};
    table.fill(kNeutralLevel);
    return table;
}

// The values kept per source kind.
enum class Level { Red, Green, Blue, White, Brightness, Contrast, Saturation };
// The table's slot for a value of a source kind; -1 for a kind that keeps none (the desktop).
int LevelSlot(int sourceKind, Level level);

// The five levels the colour stage uses.
struct ColourLevels {
    float red = kNeutralLevel;
    float green = kNeutralLevel;
    float blue = kNeutralLevel;
    float brightness = kNeutralLevel;
    float contrast = kNeutralLevel;
};

// The levels of a source kind in the table. They are read atomically, as the user-interface thread
// may change them while frames flow (it stores them through std::atomic_ref). A level outside 0..1
// counts as its nearest end, one that is not a number as neutral; a kind that keeps none gets
// neutral levels.
ColourLevels LevelsOfKind(ColourLevelTable& table, int kind);
