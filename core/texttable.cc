// A table of texts held by reference.
#include "core/texttable.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace qm {

namespace {

// The first store: most tables of words fill it in one or two steps of growth.
constexpr size_t kFirstCapacity = 16 * 1024;

}  // namespace

TextTable::~TextTable() {
  std::free(store_);
}

TextTable::TextTable(const TextTable& other) : elements_(other.elements_) {
  if (other.store_ == nullptr) return;
  Grow(other.used_);
  std::memcpy(store_, other.store_, other.used_ + kReadSlack);
  used_ = other.used_;
}

TextTable& TextTable::operator=(const TextTable& other) {
  if (this != &other) *this = TextTable(other);
  return *this;
}

TextTable::TextTable(TextTable&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)),
      used_(std::exchange(other.used_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      elements_(std::move(other.elements_)) {}

TextTable& TextTable::operator=(TextTable&& other) noexcept {
  if (this != &other) {
    std::free(store_);
    store_ = std::exchange(other.store_, nullptr);
    used_ = std::exchange(other.used_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    elements_ = std::move(other.elements_);
  }
  return *this;
}

// Doubles the store until `needed` bytes fit.  realloc extends a large block
// by remapping its pages, so growing neither copies nor touches the texts.
void TextTable::Grow(size_t needed) {
  constexpr size_t kMost = std::numeric_limits<uint32_t>::max();
  if (needed > kMost) throw std::bad_alloc();
  size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_;
  while (capacity < needed) capacity *= 2;
  if (capacity > kMost) capacity = kMost;
  void* grown = std::realloc(store_, capacity + kReadSlack);
  if (grown == nullptr) throw std::bad_alloc();
  store_ = static_cast<char*>(grown);
  capacity_ = capacity;
}

bool operator==(const TextTable& a, const TextTable& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

std::vector<std::string> TextsOf(const TextTable& table) {
  std::vector<std::string> texts;
  texts.reserve(table.size());
  for (size_t i = 0; i < table.size(); ++i) texts.emplace_back(table[i]);
  return texts;
}

}  // namespace qm
