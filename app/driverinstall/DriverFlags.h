// The settings record's `driverFlags`: bit 1 (kDriverRestartNeeded) stands while a restart is
// needed, set by either installation path and by a removal; a successful installation clears
// bit 0 (kDriverFlagStale).
#pragma once

#include "app/settings/ConfigStore.h"

#include <cstdint>

constexpr std::int32_t kDriverFlagStale = 1;
constexpr std::int32_t kDriverRestartNeeded = 2;

// Clears `flag` and, when it stood, marks the record for saving.
inline void ClearDriverFlag(ConfigStore& config, std::int32_t flag)
{
    if (config.driverFlags & flag) {
        config.driverFlags &= ~flag;
        config.dirty = true;
    }
}

// Sets the restart flag and marks the record for saving.
inline void SetRestartNeeded(ConfigStore& config)
{
    config.driverFlags |= kDriverRestartNeeded;
    config.dirty = true;
}
