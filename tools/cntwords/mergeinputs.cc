#include "tools/cntwords/mergeinputs.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/filesystem.h"
#include "tools/cntwords/partialranges.h"
#include "tools/cntwords/partials.h"

namespace qm::words {

namespace {

// Files merged as they are read hold a descriptor each for the whole merge,
// and the table's runs need some too: at most half of those there are.
size_t MostStreamed() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 512;
  const auto half = static_cast<size_t>(limit.rlim_cur / 2);
  return std::clamp<size_t>(half > 32 ? half - 32 : 0, 0, 512);
}

MessageError SumBeyond64Bits(unsigned long long line) {
  return MessageError("a sum of counts beyond 64 bits", line);
}

// A source that gives the entries of another, watching what it raises.
class Watching : public EntrySource {
 public:
  std::string_view word() const override { return watched().word(); }
  uint64_t count() const override { return watched().count(); }

 private:
  virtual const EntrySource& watched() const = 0;
};

}  // namespace

struct PartialsMerge::Input {
  explicit Input(std::string input_name) : name(std::move(input_name)) {}
  ~Input() {
    if (fd >= 0 && fd != STDIN_FILENO) fs::CloseQuietly(fd);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  std::string name;
  uint64_t size = 0;        // a streamed file's bytes
  bool streamed = false;    // merged as it is read
  bool tabled = false;      // added to the table
  bool read_whole = false;  // merged to its end, in order
  int fd = -1;
  std::optional<MessageError> failure;
};

// A streamed input as a source of the merge: its failure is noted and ends
// it, its disorder starts the merge again.
class PartialsMerge::InputSource : public Watching {
 public:
  InputSource(PartialsMerge& merge, Input& input, size_t block_size)
      : merge_(merge), input_(input), reader_(input.fd, PartialReader::Mode::kSorted, block_size) {}

  bool Next() override {
    try {
      if (reader_.Next()) return true;
      input_.read_whole = true;
    } catch (const MessageError& error) {
      merge_.NoteFailure(input_, error);
    } catch (const OutOfOrder&) {
      if (!merge_.HasFailures()) {
        merge_.Demote(input_);
        throw MergeRestart();
      }
      // No result will be written: the rest is only checked.
      reader_.set_mode(PartialReader::Mode::kLines);
      try {
        while (reader_.Next()) {
        }
      } catch (const MessageError& error) {
        merge_.NoteFailure(input_, error);
      }
    }
    return false;
  }
  unsigned long long line() const { return reader_.line(); }

 private:
  const EntrySource& watched() const override { return reader_; }

  PartialsMerge& merge_;
  Input& input_;
  PartialReader reader_;
};

// The lines of one file from the first whose word is not before `low` (the
// first line when none) up to the first whose word is not before `high`
// (the end when none), a part of a merge on several threads.  Where that
// holds a line that is no partial count, a line out of order, or a word
// outside its range (a file not in order), the merge starts again on one
// thread, which finds what it is.
class PartialsMerge::RangeSource : public Watching {
 public:
  RangeSource(PartialsMerge& merge, const Input& input, const Entry* low, const Entry* high)
      : merge_(merge),
        fd_(input.fd),
        size_(input.size),
        has_low_(low != nullptr),
        has_high_(high != nullptr),
        low_(low != nullptr ? low->word : ""),
        high_(high != nullptr ? high->word : "") {}

  bool Next() override {
    try {
      if (!reader_) {
        // Found here, on the part's own thread.
        const uint64_t begin = has_low_ ? FirstLineFrom(fd_, size_, low_) : 0;
        const uint64_t end = has_high_ ? FirstLineFrom(fd_, size_, high_) : size_;
        reader_ = std::make_unique<PartialReader>(fd_, PartialReader::Mode::kSorted, begin, end);
      }
      if (!reader_->Next()) return false;
      const std::string_view word = reader_->word();
      if ((has_low_ && word < low_) || (has_high_ && !(word < high_))) merge_.GiveUpSplitting();
      return true;
    } catch (const MessageError&) {
      merge_.GiveUpSplitting();
    } catch (const OutOfOrder&) {
      merge_.GiveUpSplitting();
    }
  }

 private:
  const EntrySource& watched() const override { return *reader_; }

  PartialsMerge& merge_;
  int fd_;
  uint64_t size_;
  bool has_low_;
  bool has_high_;
  std::string low_;
  std::string high_;
  std::unique_ptr<PartialReader> reader_;
};

// The merge of the sources; a sum beyond 64 bits is noted for the input
// whose count went beyond, which is then left out.  When it merges files
// alone (no table, no failure), it splits into ranges of words.
class PartialsMerge::Merge : public Watching {
 public:
  struct Origin {
    Input* input;         // the table's first input, for the table
    InputSource* reader;  // null for the table
  };

  Merge(PartialsMerge& merge, std::vector<std::unique_ptr<EntrySource>> sources,
        std::vector<Origin> origins, std::vector<const Input*> files)
      : merge_(merge),
        origins_(std::move(origins)),
        files_(std::move(files)),
        merged_(MergedEntries(std::move(sources), Order::kAlpha)) {}

  bool CanSplit() const override { return !files_.empty(); }
  uint64_t SizeHint() const override {
    uint64_t bytes = 0;
    for (const Input* file : files_) bytes += file->size;
    return bytes / 16;  // about the bytes of a line
  }
  std::vector<Entry> Samples(size_t n) const override {
    std::vector<std::string> words;
    try {
      for (const Input* file : files_) {
        for (std::string& word : SampleWords(file->fd, file->size, n))
          words.push_back(std::move(word));
      }
    } catch (const MessageError&) {
      merge_.GiveUpSplitting();
    }
    std::sort(words.begin(), words.end());
    std::vector<Entry> samples;
    for (size_t i = 1; i <= n && words.size() > n; ++i) {
      samples.push_back({std::move(words[words.size() * i / (n + 1)]), 0});
    }
    return samples;
  }
  std::vector<std::unique_ptr<EntrySource>> SplitAt(const std::vector<Entry>& bounds) override {
    std::vector<std::unique_ptr<EntrySource>> parts;
    for (size_t k = 0; k <= bounds.size(); ++k) {
      std::vector<std::unique_ptr<EntrySource>> ranges;
      for (const Input* file : files_) {
        ranges.push_back(std::make_unique<RangeSource>(merge_, *file,
                                                       k > 0 ? &bounds[k - 1] : nullptr,
                                                       k < bounds.size() ? &bounds[k] : nullptr));
      }
      parts.push_back(
          std::make_unique<PartSource>(merge_, MergedEntries(std::move(ranges), Order::kAlpha)));
    }
    merged_ = MergedEntries({}, Order::kAlpha);  // the parts have the entries now
    return parts;
  }

  bool Next() override {
    for (;;) {
      try {
        return merged_->Next();
      } catch (const CountOverflow& overflow) {
        const Origin& origin = origins_[overflow.source()];
        merge_.NoteFailure(*origin.input,
                           SumBeyond64Bits(origin.reader != nullptr ? origin.reader->line() : 0));
      }
    }
  }

 private:
  // A part of the split merge: a sum beyond 64 bits starts the merge again
  // on one thread, which finds whose it is.
  class PartSource : public Watching {
   public:
    PartSource(PartialsMerge& merge, std::unique_ptr<EntrySource> merged)
        : merge_(merge), merged_(std::move(merged)) {}
    bool Next() override {
      try {
        return merged_->Next();
      } catch (const CountOverflow&) {
        merge_.GiveUpSplitting();
      }
    }

   private:
    const EntrySource& watched() const override { return *merged_; }

    PartialsMerge& merge_;
    std::unique_ptr<EntrySource> merged_;
  };

  const EntrySource& watched() const override { return *merged_; }

  PartialsMerge& merge_;
  std::vector<Origin> origins_;
  std::vector<const Input*> files_;  // to split; none: no splitting
  std::unique_ptr<EntrySource> merged_;
};

PartialsMerge::PartialsMerge(std::vector<std::string> names, bool input_closed, uint64_t memory,
                             TemporaryFolder& folder)
    : input_closed_(input_closed), table_({.shards = 1, .memory = memory}, folder) {
  for (std::string& name : names) inputs_.push_back(std::make_unique<Input>(std::move(name)));
}

PartialsMerge::~PartialsMerge() = default;

bool PartialsMerge::HasFailures() const {
  return std::any_of(inputs_.begin(), inputs_.end(),
                     [](const auto& input) { return input->failure.has_value(); });
}

void PartialsMerge::NoteFailure(Input& input, const MessageError& error) {
  if (!input.failure) input.failure = error;
}

void PartialsMerge::GiveUpSplitting() {
  splitting_failed_ = true;
  throw MergeRestart();
}

void PartialsMerge::Demote(Input& input) {
  input.streamed = false;
  // A second file out of order: the files not yet merged whole go to the
  // table too, so that the inputs are read three times at most.
  if (++restarts_ < 2) return;
  for (auto& other : inputs_) {
    if (!other->read_whole) other->streamed = false;
  }
}

bool PartialsMerge::OpenFromStart(Input& input) {
  if (input.fd >= 0) {
    if (input.fd == STDIN_FILENO || fs::Seek(input.fd, 0, SEEK_SET) == 0) return true;
  } else if (input.name == "-") {
    if (!input_closed_) {
      input.fd = STDIN_FILENO;
      return true;
    }
    errno = EBADF;  // the null device in its place would pass for no counts
  } else {
    input.fd = fs::Open(input.name, O_RDONLY | O_CLOEXEC);
    if (input.fd >= 0) return true;
  }
  NoteFailure(input, SystemCallError(errno));
  return false;
}

void PartialsMerge::AddToTable(Input& input) {
  input.tabled = true;
  if (!OpenFromStart(input)) return;
  PartialReader reader(input.fd, PartialReader::Mode::kLines);
  for (;;) {
    try {
      if (!reader.Next()) break;
    } catch (const MessageError& error) {
      NoteFailure(input, error);
      break;
    }
    if (reader.word().size() > table_.large_word()) {
      table_.AddAlone(0, reader.word(), reader.count());
    } else if (!table_.Add(0, reader.word(), WordHash(reader.word()), reader.count())) {
      NoteFailure(input, SumBeyond64Bits(reader.line()));
      break;
    }
  }
  if (input.fd != STDIN_FILENO) {
    fs::CloseQuietly(input.fd);
    input.fd = -1;
  }
}

void PartialsMerge::Classify() {
  size_t streamed = 0;
  const size_t most = MostStreamed();
  for (auto& input : inputs_) {
    struct stat st;
    input->streamed = input->name != "-" && streamed < most && fs::Stat(input->name, &st) == 0 &&
                      S_ISREG(st.st_mode);
    if (input->streamed) ++streamed;
  }
}

std::unique_ptr<EntrySource> PartialsMerge::Entries() {
  if (!classified_) {
    Classify();
    classified_ = true;
  }
  for (auto& input : inputs_) {
    if (!input->streamed && !input->tabled && !input->failure) AddToTable(*input);
  }
  std::vector<std::unique_ptr<EntrySource>> sources;
  std::vector<Merge::Origin> origins;
  // The files read at once hold 64 MiB together at most.
  const size_t block_size =
      std::clamp<size_t>((size_t{64} << 20) / inputs_.size(), size_t{64} << 10, size_t{1} << 20);
  // The table takes the place of its first input, so that counts add up in
  // the order of the inputs.
  Input* table_input = nullptr;
  size_t table_at = 0;
  for (auto& input : inputs_) {
    if (input->tabled && table_input == nullptr) {
      table_input = input.get();
      table_at = sources.size();
    }
    if (!input->streamed || input->failure || !OpenFromStart(*input)) continue;
    auto source = std::make_unique<InputSource>(*this, *input, block_size);
    origins.push_back({input.get(), source.get()});
    sources.push_back(std::move(source));
  }
  if (table_input != nullptr) {
    sources.insert(sources.begin() + static_cast<ptrdiff_t>(table_at),
                   table_.Entries(Order::kAlpha));
    origins.insert(origins.begin() + static_cast<ptrdiff_t>(table_at), {table_input, nullptr});
  }
  // Files alone, none failed, split into ranges merged on several threads.
  std::vector<const Input*> files;
  if (!splitting_failed_ && table_input == nullptr && !HasFailures()) {
    for (const auto& input : inputs_) {
      struct stat st;
      if (fs::Fstat(input->fd, &st) != 0) {
        files.clear();
        break;
      }
      input->size = static_cast<uint64_t>(st.st_size);
      files.push_back(input.get());
    }
  }
  return std::make_unique<Merge>(*this, std::move(sources), std::move(origins), std::move(files));
}

std::vector<PartialsMerge::Failure> PartialsMerge::failures() const {
  std::vector<Failure> found;
  for (const auto& input : inputs_) {
    if (input->failure) found.push_back({input->name, *input->failure});
  }
  return found;
}

}  // namespace qm::words
