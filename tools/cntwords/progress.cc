#include "tools/cntwords/progress.h"

#include <unistd.h>

#include <cstdio>

#include "run/temporaries.h"

namespace qm::words {

namespace {

constexpr unsigned long long kAutoThreshold = 64ull << 20;

// Back to the start of the line, and the line cleared.
constexpr char kEraseLine[] = "\r\x1b[K";

void WriteError(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take only a part of the text, so the loop goes on from where it stopped.
    const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;  // nowhere left to tell
    done += static_cast<size_t>(n);
  }
}

}  // namespace

std::string ProgressText(unsigned long long done, unsigned long long total, double seconds) {
  char text[160];
  const double mb = static_cast<double>(done) / 1e6;
  const double rate = seconds > 0 ? mb / seconds : 0;
  int n;
  if (total > 0) {
    // 50 of 200 MB after 2 s is 25 MB/s, which leaves 150 / 25 = 6 s. A rate of 0 gives 0 instead
    // of a division by zero, and the result turns negative when `done` passes `total`, hence the
    // clamp below.
    const double left = rate > 0 ? (static_cast<double>(total) / 1e6 - mb) / rate : 0;
    n = std::snprintf(text, sizeof text, "cntwords: %.1f of %.1f MB, %.0f MB/s, %.0f s left", mb,
                      static_cast<double>(total) / 1e6, rate, left < 0 ? 0 : left);
  } else {
    n = std::snprintf(text, sizeof text, "cntwords: %.1f MB, %.0f MB/s", mb, rate);
  }
  return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

ProgressLine::ProgressLine(ProgressMode mode, unsigned long long total)
    : mode_(mode),
      terminal_(::isatty(STDERR_FILENO) == 1),
      total_(total),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

ProgressLine::~ProgressLine() {
  Finish();
}

void ProgressLine::Update(unsigned long long done) {
  if (mode_ == ProgressMode::kOff) return;
  if (mode_ == ProgressMode::kAuto) {
    if (!terminal_) return;
    // A small input is done before a line would help; one of unknown size
    // shows the line once it has proved large.
    if (total_ > 0 ? total_ <= kAutoThreshold : done <= kAutoThreshold) return;
  }
  done_ = done;
  const auto now = std::chrono::steady_clock::now();
  if (shown_ && now - last_ < std::chrono::milliseconds(250)) return;
  if (!shown_ && terminal_) SetStopText(kEraseLine);
  shown_ = true;
  Draw(done, now);
}

void ProgressLine::Draw(unsigned long long done, std::chrono::steady_clock::time_point now) {
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line(1, '\r');
  line += ProgressText(done, total_, seconds);
  if (terminal_) line += "\x1b[K";  // clears what a longer line left
  WriteError(line);
}

void ProgressLine::Finish() {
  if (!shown_) return;
  shown_ = false;
  if (terminal_) {
    WriteError(kEraseLine);
    SetStopText("");
    return;
  }
  // Into a file, the line's last update is what was read in the end.
  Draw(done_, std::chrono::steady_clock::now());
  WriteError("\n");
}

}  // namespace qm::words
