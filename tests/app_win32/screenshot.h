#pragma once
// A picture of a window as the screen shows it, frame and all, saved as PNG.
#include <windows.h>

#include <filesystem>

namespace carrelo::test {

// Copies the window's rectangle from the screen (after letting it paint) and
// writes it to `file`; throws std::runtime_error when it cannot.
void saveScreenshot(HWND window, const std::filesystem::path& file);

}  // namespace carrelo::test
