/*
 * The constructors store the message; FromErrno builds an EInOutError text from the action, the
 * quoted path and the C library's strerror text with the numeric code.
 */
#include "platform/services/Exceptions.h"

#include <cstring>
#include <utility>

namespace platform {

Exception::Exception(std::string message) : message_(std::move(message)) {}

EInOutError::EInOutError(int code, std::string message) : Exception(std::move(message)), code_(code) {}

EInOutError EInOutError::FromErrno(int code, std::string_view action, std::string_view path) {
  std::string text(action);
  text += " \"";
  text += path;
  text += "\": ";
  text += std::strerror(code);
  text += " (error ";
  text += std::to_string(code);
  text += ")";
  return EInOutError(code, std::move(text));
}

}  // namespace platform
