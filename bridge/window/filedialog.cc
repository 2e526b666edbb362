#include "bridge/window/filedialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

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

// Wide enough for a file's name and its size, type and date to be read
// whole, and no larger than most of the screen.
QSize RoomyDialogSize(const QWidget& dialog) {
  const QFontMetrics metrics(dialog.font());
  QSize wanted(metrics.averageCharWidth() * 118, metrics.height() * 30);
  wanted = wanted.expandedTo(dialog.sizeHint());
  if (const QScreen* screen = dialog.screen()) {
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    wanted = wanted.boundedTo(room);
  }
  return wanted;
}

// The size, type and date columns take the room their texts need; the name
// takes the rest.
void FitColumns(QTreeView* details) {
  const QFontMetrics metrics(details->font());
  const int padding = metrics.averageCharWidth() * 2;
  const QString date = QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)),
                                                  QLocale::ShortFormat);
  const QString samples[] = {QStringLiteral("1023.99 KiB"), QStringLiteral("Plain text document"),
                             date};
  QHeaderView* header = details->header();
  for (int column = 1; column <= 3 && column < header->count(); ++column) {
    const int text = metrics.horizontalAdvance(samples[column - 1]);
    const int title = metrics.horizontalAdvance(
        details->model() != nullptr
            ? details->model()->headerData(column, Qt::Horizontal).toString()
            : QString());
    header->resizeSection(column, qMax(text, title) + padding);
  }
  header->setSectionResizeMode(0, QHeaderView::Stretch);
}

}  // namespace

QStringList NameFiltersOf(std::string_view filter) {
  QStringList filters;
  std::vector<std::string_view> parts = SplitAt(filter, "|", true);
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (std::string_view p : SplitAt(parts[i + 1], " ;", false)) {
      // "*.*" means every name, also one without a dot.
      patterns << (p == "*.*" ? QStringLiteral("*") : ToDisplay(p));
    }
    if (patterns.isEmpty()) continue;
    // "Description (patterns)", as the list of file types shows it.
    filters << ToDisplay(parts[i]).trimmed() + QStringLiteral(" (") + patterns.join(u' ') + u')';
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
  // A file without the usual extension can still be chosen from the list.
  result.filters << QStringLiteral("All files (*)");
  return result;
}

QString RunOpenFileDialog(QWidget* over, const OpenFileNameRequest& request) {
  QFileDialog dialog(over, ToDisplay(request.title), QDir::currentPath());
  dialog.setObjectName(QStringLiteral("open_file_dialog"));
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  FileDialogFilters filters = FiltersOf(request);
  if (!filters.filters.isEmpty()) {
    dialog.setNameFilters(filters.filters);
    dialog.selectNameFilter(filters.filters[filters.selected]);
  }
  QString initial = ToDisplay(request.file).trimmed();
  if (!initial.isEmpty()) dialog.selectFile(initial);
  // The toolkit's own dialog, where the desktop has none.
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    FitColumns(details);
    dialog.resize(RoomyDialogSize(dialog));
  }
  if (dialog.exec() != QDialog::Accepted) return QString();
  QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace qm
