/*
 * Maps a source kind and a level to a slot of the 24-float table and reads a kind's five
 * colour-stage levels from it. Red, green, blue and white take slots kindIndex*4 to kindIndex*4+3;
 * brightness, contrast and saturation take 12+kindIndex*4 onwards.
 */
#include "capture/ColourLevels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

namespace {

// A relaxed load matches the user-interface thread's atomic_ref stores; NaN becomes neutral, and
// 1.4 becomes 1.0.
float ReadLevel(float& level)
{
    const float value = std::atomic_ref<float>(level).load(std::memory_order_relaxed);
    if (std::isnan(value)) return kNeutralLevel;
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

int LevelSlot(int sourceKind, Level level)
{
    if (sourceKind < SourceDevice || sourceKind > SourceVideoFile)
        return -1;
    const int kindIndex = sourceKind - 1;
    switch (level) {
    case Level::Red: return kindIndex * 4 + 0;
    case Level::Green: return kindIndex * 4 + 1;
    case Level::Blue: return kindIndex * 4 + 2;
    case Level::White: return kindIndex * 4 + 3;
    // Example: kindIndex 1 with Contrast gives 12 + 4 + 1 = 17.
    case Level::Brightness: return 12 + kindIndex * 4 + 0;
    case Level::Contrast: return 12 + kindIndex * 4 + 1;
    case Level::Saturation: return 12 + kindIndex * 4 + 2;
    }
    // Reached only for a Level outside the named values.
    return -1;
}

ColourLevels LevelsOfKind(ColourLevelTable& table, int kind)
{
    ColourLevels levels;
    // A kind without slots keeps the neutral defaults.
    if (LevelSlot(kind, Level::Red) < 0) return levels;
    const auto read = [&](Level level) { return ReadLevel(table[static_cast<std::size_t>(LevelSlot(kind, level))]); };
    levels.red = read(Level::Red);
    levels.green = read(Level::Green);
    levels.blue = read(Level::Blue);
    levels.brightness = read(Level::Brightness);
    levels.contrast = read(Level::Contrast);
    return levels;
}
