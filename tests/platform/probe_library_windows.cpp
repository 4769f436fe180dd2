// A DLL that the library-loading tests plant in folders: loaded, it answers
// through its one entry point.
extern "C" __declspec(dllexport) int carrelo_probe() {
    return 42;
}
