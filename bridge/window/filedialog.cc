#include "bridge/window/filedialog.h"

#include <QDir>
#include <QFileDialog>

#include "bridge/window/bytetext.h"

namespace qm {

namespace {

std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separators,
                                      bool keep_empty) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find_first_of(separators, start);
    std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (keep_empty || !part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

QString CaseFreePattern(std::string_view pattern) {
  if (pattern == "*.*") return QStringLiteral("*");
  QString free;
  for (QChar c : ToDisplay(pattern)) {
    QChar lower = c.toLower(), upper = c.toUpper();
    if (lower != upper) {
      free += u'[';
      free += lower;
      free += upper;
      free += u']';
    } else {
      free += c;
    }
  }
  return free;
}

QStringList NameFiltersOf(std::string_view filter) {
  QStringList filters;
  std::vector<std::string_view> parts = SplitAt(filter, "|", true);
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (std::string_view p : SplitAt(parts[i + 1], " ;", false)) patterns << CaseFreePattern(p);
    if (patterns.isEmpty()) continue;
    // "Description (patterns)": the dialog shows the description alone.
    filters << ToDisplay(parts[i]) + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return filters;
}

FileDialogFilters FiltersOf(const OpenFileNameRequest& request) {
  FileDialogFilters result;
  QStringList custom = NameFiltersOf(request.custom_filter);
  if (!custom.isEmpty()) result.filters << custom.front();
  result.filters << NameFiltersOf(request.filter);
  if (result.filters.isEmpty()) return result;
  qsizetype offset = custom.isEmpty() ? 0 : 1;
  qsizetype index = request.filter_index == 0 ? 0 : request.filter_index - 1 + offset;
  result.selected = index >= 0 && index < result.filters.size() ? index : 0;
  return result;
}

QString RunOpenFileDialog(QWidget* over, const OpenFileNameRequest& request) {
  QFileDialog dialog(over, ToDisplay(request.title), QDir::currentPath());
  dialog.setObjectName(QStringLiteral("open_file_dialog"));
  dialog.setWindowModality(Qt::ApplicationModal);
  // The toolkit's own dialog: the same on every desktop and without one.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  FileDialogFilters filters = FiltersOf(request);
  if (!filters.filters.isEmpty()) {
    dialog.setNameFilters(filters.filters);
    dialog.selectNameFilter(filters.filters[filters.selected]);
  }
  QString initial = ToDisplay(request.file).trimmed();
  if (!initial.isEmpty()) dialog.selectFile(initial);
  if (dialog.exec() != QDialog::Accepted) return QString();
  QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace qm
