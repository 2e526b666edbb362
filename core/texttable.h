// A table of texts held by reference.
//
// The bytes of the texts lie one after another in the table's store, and an
// element of the table is where its text lies there.  Moving an element
// (a sort moves every element once) moves eight bytes, not a text, and a
// table of short texts takes a third of the memory that separate strings
// would: word tables hold up to 20001 of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class TextTable {
 public:
  // Where an element's text lies in the store.
  struct Element {
    uint32_t offset = 0;
    uint32_t size = 0;
  };

  // Bytes after the last text that may be read but mean nothing, so that
  // the first eight bytes of any text can be fetched at once.
  static constexpr size_t kReadSlack = 8;

  TextTable() = default;
  ~TextTable();
  TextTable(const TextTable& other);
  TextTable& operator=(const TextTable& other);
  TextTable(TextTable&& other) noexcept;
  TextTable& operator=(TextTable&& other) noexcept;

  // Room for `texts` elements without growing.
  void Reserve(size_t texts) { elements_.reserve(texts); }
  // Room for `bytes` more bytes of text in the store without growing.
  void ReserveBytes(size_t bytes) {
    if (store_ == nullptr || bytes > capacity_ - used_) Grow(used_ + bytes);
  }

  // Appends a copy of `text` as the last element.  Inline: readers of count
  // files add an entry a line.
  void Add(std::string_view text) {
    if (store_ == nullptr || text.size() > capacity_ - used_) Grow(used_ + text.size());
    elements_.push_back({static_cast<uint32_t>(used_), static_cast<uint32_t>(text.size())});
    if (!text.empty()) std::memcpy(store_ + used_, text.data(), text.size());
    used_ += text.size();
    // The bytes after the last text are read with it (kReadSlack) but never
    // decide anything; they are kept set so that no unset byte is read.
    std::memset(store_ + used_, 0, kReadSlack);
  }

  // The same for a text of which `readable` bytes from its start may be read
  // (at least its size): a short one is copied in one step of 16 bytes.
  void Add(std::string_view text, size_t readable) {
    constexpr size_t kStep = 16;
    if (text.size() > kStep || readable < kStep || capacity_ - used_ < kStep) return Add(text);
    elements_.push_back({static_cast<uint32_t>(used_), static_cast<uint32_t>(text.size())});
    std::memcpy(store_ + used_, text.data(), kStep);
    used_ += text.size();
    std::memset(store_ + used_, 0, kReadSlack);
  }

  std::string_view operator[](size_t i) const {
    const Element e = elements_[i];
    return std::string_view(store_ + e.offset, e.size);
  }
  size_t size() const { return elements_.size(); }
  bool empty() const { return elements_.empty(); }

  // The elements in their order, to be rearranged (their texts stay put).
  std::vector<Element>& elements() { return elements_; }
  const std::vector<Element>& elements() const { return elements_; }
  // The store: an element's text starts at store() + offset, and the
  // kReadSlack bytes after the last text may be read.
  const char* store() const { return store_; }

  friend bool operator==(const TextTable& a, const TextTable& b);

 private:
  void Grow(size_t needed);

  char* store_ = nullptr;  // malloc'd, so that growing can extend it in place
  size_t used_ = 0;
  size_t capacity_ = 0;  // not counting kReadSlack
  std::vector<Element> elements_;
};

// The texts of `table`, as separate strings.
std::vector<std::string> TextsOf(const TextTable& table);

}  // namespace qm
