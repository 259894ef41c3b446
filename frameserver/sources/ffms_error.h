#pragma once
// FFMS2 calls report into an error buffer; this holds one and gives its text.
#include <ffms.h>

#include <string>

namespace tolvana::fs {

// FFMS2 initialised once per process, its own logging quiet (its errors
// come back through FfmsError).
void InitFfms();

class FfmsError {
 public:
  FfmsError() {
    info_.Buffer = buffer_;
    info_.BufferSize = sizeof buffer_;
    buffer_[0] = '\0';
  }
  FfmsError(const FfmsError&) = delete;
  FfmsError& operator=(const FfmsError&) = delete;

  FFMS_ErrorInfo* get() { return &info_; }
  std::string text() const { return buffer_[0] ? std::string(buffer_) : std::string("unknown error"); }
  int type() const { return info_.ErrorType; }
  int subtype() const { return info_.SubType; }

 private:
  char buffer_[1024];
  FFMS_ErrorInfo info_{};
};

}  // namespace tolvana::fs
