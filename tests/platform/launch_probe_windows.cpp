// Stands in for the product's creation tool in the launcher tests: waits a
// second, then creates the file that CARRELO_LAUNCH_MARKER names.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main() {
    const wchar_t* marker = _wgetenv(L"CARRELO_LAUNCH_MARKER");
    if (!marker) return 1;
    Sleep(1000);
    if (FILE* file = _wfopen(marker, L"w")) std::fclose(file);
    return 0;
}
