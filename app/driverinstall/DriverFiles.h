// The driver's files of one installation: zelvante.inf and zelvante.sys travel inside the main
// program as resources (type "INF" 137, type "SYS" 144) and are written to a private temporary
// folder, from which both the platform's device installation and the legacy copy into the Windows
// folder take them.
#pragma once

#include "platform/win32/types.h"

#include <string>

constexpr WORD kDriverInfResource = 137;
constexpr WORD kDriverSysResource = 144;

// The temporary files of one installation, in a folder of their own.
struct DriverFiles {
    std::string folder;
    std::string infPath;
    std::string driverPath;
};

// Writes zelvante.inf, zelvante.sys and an empty zelvante.cat into a new folder (mode 0700) of the
// temporary folder. 1 with the paths; 0 with nothing left behind.
int ExtractDriverFiles(DriverFiles* files);
// Deletes the three files and their folder.
void DeleteDriverFiles(const DriverFiles& files);
