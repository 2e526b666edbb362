// The command-line tools' error handler.  They run and end as every program
// of the suite does (run/runmain.h).
#pragma once

#include "core/errors.h"
#include "run/errorhandler.h"

namespace qm {

// The tools' handler: error 53 prints "Input File Not Found", any other error
// "Error", the number and " Ocurred"; the program then ends with status 2.
class ToolErrorHandler : public ErrorHandler {
 public:
  int Report(const NumberedError& error) override;
};

}  // namespace qm
