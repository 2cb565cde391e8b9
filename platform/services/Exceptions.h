// The run time's exceptions. The application's exception report shows what()
// of any std::exception, so every message here is complete on its own.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace platform {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message);
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A text that is not an integer; message: "<text in double quotes> is an invalid integer".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A failed file operation. ErrorCode() is the errno value of the failing call.
class EInOutError : public Exception {
 public:
  EInOutError(int code, std::string message);
  int ErrorCode() const noexcept { return code_; }

  // Message: <action> "<path>": <system text> (error <code>),
  // e.g. Cannot open file "/tmp/a.hex": No such file or directory (error 2).
  static EInOutError FromErrno(int code, std::string_view action, std::string_view path);

 private:
  int code_;
};

}  // namespace platform
