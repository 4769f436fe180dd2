#pragma once
// The Firebird client takes a database's file name in the character set of
// the process's character type locale (on Windows, the ANSI code page), which
// it reads once, at the first attachment, and it refuses a name that set
// cannot hold: in the C locale of a program started from a script, any
// accent ("Usuários", "João"). The program's names are UTF-8: while this
// scope lives, the calling thread's character type locale is UTF-8 too.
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
