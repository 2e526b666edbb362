// Splitting a request text into a file name and an option.
#include "engine/requests.h"

#include "core/strings.h"

namespace qm {

// The two parts are taken independently: words between the file name and the
// first "/" belong to neither, and a "/" inside the first word belongs to both.
FileAndOption SplitFileAndOption(std::string_view request) {
  std::string_view file = TextBefore(request, " ");
  if (file.empty()) file = request;
  const std::string_view option = StripLeadingRepeats(request, TextBefore(request, "/"));
  return FileAndOption{std::string(file), std::string(option)};
}

}  // namespace qm
