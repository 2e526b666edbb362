#include "core/optiontable.h"

#include <algorithm>
#include <cstddef>

namespace qm {
namespace {

// What a row shows of `entry`: its spellings and the name of its value, or
// `word` in place of that name for a choice.
std::string Form(const OptionEntry& entry, std::string_view value) {
  std::string form(entry.spellings);
  if (!value.empty()) {
    if (entry.reading == Reading::kOption) form += '=';
    form.append(value);
  }
  return form;
}

// A row: `form` and `help` laid out as UsageText describes.
std::string Row(std::string_view form, std::string_view help, int column) {
  const auto width = static_cast<size_t>(column);
  std::string row = "  ";
  row.append(form);
  if (row.size() > width) {
    row.append("\n").append(width, ' ');
  } else {
    row.append(std::max(width - row.size(), size_t{2}), ' ');
  }
  for (size_t begin = 0;;) {
    const size_t end = help.find('\n', begin);
    row.append(help.substr(begin, end - begin)).append("\n");
    if (end == std::string_view::npos) break;
    begin = end + 1;
    row.append(width, ' ');
  }
  return row;
}

// The rows of `entry`: one for its help, then one for each choice.
std::string EntryRows(const OptionEntry& entry, int column) {
  std::string rows;
  if (!entry.help.empty()) rows += Row(Form(entry, entry.value), entry.help, column);
  for (const Choice& choice : entry.choices) {
    rows += Row(Form(entry, choice.word), choice.help, column);
  }
  return rows;
}

// The rows of the entries that are, or with `environment` false are not,
// environment variables.
std::string Rows(const OptionTable& table, bool environment) {
  std::string rows;
  for (const OptionEntry& entry : table.entries) {
    if ((entry.reading == Reading::kEnvironment) != environment) continue;
    rows += EntryRows(entry, environment ? table.environment_column : table.column);
  }
  return rows;
}

std::string Synopsis(const OptionTable& table) {
  std::string lines;
  for (std::string_view line : table.synopsis) {
    lines.append(lines.empty() ? "Usage: " : "       ").append(line).append("\n");
  }
  return lines;
}

// The exit statuses' rows begin their help two blanks after the number.
constexpr int kStatusColumn = 5;

std::string Statuses(const OptionTable& table) {
  std::string rows = "Exit status:\n";
  for (const ExitStatus& status : table.statuses) {
    rows += Row(std::to_string(status.status), status.help, kStatusColumn);
  }
  return rows;
}

}  // namespace

std::vector<std::string_view> Spellings(const OptionEntry& entry) {
  std::vector<std::string_view> spellings;
  std::string_view rest = entry.spellings;
  while (!rest.empty()) {
    const size_t comma = rest.find(", ");
    spellings.push_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
  }
  return spellings;
}

std::string UsageText(const OptionTable& table) {
  std::string text = Synopsis(table);
  text.append(table.summary).append(Rows(table, false)).append(table.outcome);
  const std::string environment = Rows(table, true);
  if (!environment.empty()) text.append("Environment:\n").append(environment);
  text.append(Statuses(table));
  text.append("See ").append(table.see_also).append(".\n");
  return text;
}

}  // namespace qm
