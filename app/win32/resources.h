#pragma once
// The numbers of carrelo.exe's resources, shared by carrelo.rc and the window.
#define CARRELO_ICON 1
