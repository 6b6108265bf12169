// The C++ library's error paths for setup.exe, in place of the library's own.
//
// The library's containers and strings report a misuse (a size beyond max_size(), a null
// string, a position past the end) through the std::__throw_* functions. The library's
// own versions live in one object that also builds each standard exception from a
// reference-counted string: linking it drags in a second, older std::string with its
// unwind tables, some 45 KB of the launcher's 400 that no line of the launcher uses.
// Defined here, in the program itself, the linker takes these and never opens that
// object; a new reference to one not defined here would bring the library's object back
// and fail the link with a duplicate definition, so every one of them is here.
//
// What is thrown: the standard exceptions that carry no text (bad_alloc, bad_cast, ...)
// as they are; for the ones that carry a text, LibraryError, which carries the library's
// own message. The launcher's one handler (fw::CallMessageHandler) catches every type
// alike, so a window handler that meets one of these ends the same way as before.
#include <exception>
#include <functional>
#include <new>
#include <typeinfo>

namespace {

class LibraryError final : public std::exception {
 public:
  explicit LibraryError(const char* what) : m_what(what != nullptr ? what : "C++ library error") {}
  const char* what() const noexcept override { return m_what; }

 private:
  const char* m_what;  // the library's messages are literals
};

}  // namespace

namespace std {

void __throw_bad_exception() { throw std::bad_exception(); }
void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_bad_cast() { throw std::bad_cast(); }
void __throw_bad_typeid() { throw std::bad_typeid(); }
void __throw_logic_error(const char* what) { throw LibraryError(what); }
void __throw_domain_error(const char* what) { throw LibraryError(what); }
void __throw_invalid_argument(const char* what) { throw LibraryError(what); }
void __throw_length_error(const char* what) { throw LibraryError(what); }
void __throw_out_of_range(const char* what) { throw LibraryError(what); }
// The format's values (the position and the size) are left out of the message.
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryError(format); }
void __throw_runtime_error(const char* what) { throw LibraryError(what); }
void __throw_range_error(const char* what) { throw LibraryError(what); }
void __throw_overflow_error(const char* what) { throw LibraryError(what); }
void __throw_underflow_error(const char* what) { throw LibraryError(what); }

}  // namespace std
