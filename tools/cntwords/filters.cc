/*
 * Wraps a source of entries so that Next steps over those with too small a count or with a stop
 * word, while word and count are read straight from the source beneath. Nothing is gathered or
 * reordered, so the source's order holds. On a split, every part gets a wrapper of its own with
 * the same limits; that wrapper owns its part, whereas the one made by FilteredEntries borrows its
 * source.
 */
#include "tools/cntwords/filters.h"

#include <utility>
#include <vector>

namespace qm::words {

namespace {

class FilteredSource : public EntrySource {
 public:
  FilteredSource(EntrySource& source, uint64_t min_count, const StopWords& stop_words)
      : source_(&source), min_count_(min_count), stop_words_(stop_words) {}
  FilteredSource(std::unique_ptr<EntrySource> part, uint64_t min_count, const StopWords& stop_words)
      : FilteredSource(*part, min_count, stop_words) {
    // The delegated constructor has already stored the address of the part; moving the unique_ptr
    // leaves the object where it is, so source_ stays valid.
    part_ = std::move(part);
  }

  bool Next() override {
    while (source_->Next()) {
      if (source_->count() >= min_count_ && !HoldsStopWord(source_->word(), stop_words_)) {
        return true;
      }
    }
    return false;
  }
  std::string_view word() const override { return source_->word(); }
  uint64_t count() const override { return source_->count(); }

  bool CanSplit() const override { return source_->CanSplit(); }
  // Counts what the source holds before filtering, so it may be more than Next will give.
  uint64_t SizeHint() const override { return source_->SizeHint(); }
  // Samples may be entries that the filter drops; they still serve as bounds, since SplitAt
  // compares against them in the unfiltered source.
  std::vector<Entry> Samples(size_t n) const override { return source_->Samples(n); }
  std::vector<std::unique_ptr<EntrySource>> SplitAt(const std::vector<Entry>& bounds) override {
    std::vector<std::unique_ptr<EntrySource>> parts = source_->SplitAt(bounds);
    for (std::unique_ptr<EntrySource>& part : parts) {
      part = std::make_unique<FilteredSource>(std::move(part), min_count_, stop_words_);
    }
    return parts;
  }

 private:
  EntrySource* source_;
  std::unique_ptr<EntrySource> part_;  // a part of a split source, owned
  uint64_t min_count_;
  const StopWords& stop_words_;
};

}  // namespace

std::unique_ptr<EntrySource> FilteredEntries(EntrySource& source, uint64_t min_count,
                                             const StopWords& stop_words) {
  return std::make_unique<FilteredSource>(source, min_count, stop_words);
}

}  // namespace qm::words
