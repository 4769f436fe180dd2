// carrelo.exe: program start on Windows. The application's window with both
// paths from the command line, and the message loop; the program ends when
// the window closes.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <exception>
#include <iostream>

#include "app/logic/window_arguments.h"
#include "app/win32/main_window.h"
#include "platform/process_environment.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"
#include "platform/user_locale.h"
#include "platform/wide_text_windows.h"

int main(int argc, char** argv)
{
    // It holds both passwords in memory.
    carrelo::forbidCoreDumps();
    // Before the Firebird client library loads, so that its handlers leave ours be.
    carrelo::catchInterrupt();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    // The open-file dialog is a shell dialog: it needs COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    int status = 1;
    try {
        const carrelo::WindowArguments arguments =
            carrelo::parseWindowArguments(carrelo::programArguments(argc, argv));
        for (const std::string& note : arguments.ignored)
            std::cerr << "carrelo: ignored: " << note << '\n';
        carrelo::win32::TfrmCarrelo frmCarrelo(carrelo::Settings::load(),
                                               carrelo::userRegionalSettings());
        // Showing runs FormShow, which fills in the defaults first.
        frmCarrelo.show(SW_SHOWDEFAULT);
        frmCarrelo.setPaths(arguments.accessPath, arguments.firebirdPath);
        status = frmCarrelo.runMessageLoop();
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, carrelo::windows::wideFromUtf8(e.what()).c_str(), L"Carrelo", MB_OK | MB_ICONERROR);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return status;
}
