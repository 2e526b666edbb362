// The file-open dialog: the request's filters as the dialog's name filters,
// matched without regard to letter case, and the dialog itself, opening in
// the current directory.
#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

#include "shell/bridge.h"

class QWidget;

namespace qm {

// The name filters of a filter text "description|patterns|description|..."
// whose patterns are separated by blanks or semicolons, each shown as
// "description (patterns)"; a description without patterns is dropped.  The
// dialog matches them without regard to letter case.
QStringList NameFiltersOf(std::string_view filter);

struct FileDialogFilters {
  QStringList filters;
  qsizetype selected = -1;  // -1: none
};

// The filters the dialog offers: the custom filter first when there is one,
// then the filter text's, then "All files (*)"; filter index 0 selects the
// custom filter, N the filter text's N-th.
FileDialogFilters FiltersOf(const OpenFileNameRequest& request);

// Shows the dialog over `over` (it may be null) with the request's title and
// filters, in the current directory: the desktop's own dialog where there is
// one, otherwise the toolkit's, opened large enough to read its columns;
// returns the chosen file's absolute
// path, or an empty text when the user cancelled.
QString RunOpenFileDialog(QWidget* over, const OpenFileNameRequest& request);

}  // namespace qm
