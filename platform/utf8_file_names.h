#pragma once
// The program hands the Firebird client its file names as UTF-8 (the
// isc_dpb_utf8_filename item); the client converts them into the character
// set of the process's character type locale (on Windows, the ANSI code
// page), which it reads once, at the first attachment, and it refuses a name
// that set cannot hold. In the C locale of a program started from a script
// that is ASCII, which holds no accent ("Usuários", "João"); under pt_BR it
// is ISO-8859-1, in which that user's files are named. While this scope
// lives, the calling thread's character type locale is the one of the
// system's code page (platform/code_page.h), the same the program's own file
// names follow (platform/utf8_path.h).
namespace carrelo {

class Utf8FileNameScope {
  public:
    Utf8FileNameScope();
    ~Utf8FileNameScope();
    Utf8FileNameScope(const Utf8FileNameScope&) = delete;
    Utf8FileNameScope& operator=(const Utf8FileNameScope&) = delete;

  private:
    void* previous_ = nullptr;  // the thread's locale before, when it was changed
};

}  // namespace carrelo
