#include "tools/cntwords/writeentries.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/cntwords/parallel.h"

namespace qm::words {

namespace {

// Parts a thread at least, entries a part about, and parts at most: small
// parts, so that the threads keep busy within the bytes held ahead.
constexpr size_t kPartsPerThread = 8;
constexpr uint64_t kEntriesPerPart = 32768;
constexpr size_t kMostParts = 65536;

ListFigures WriteInOrder(EntrySource& source, EntryWriter& writer, std::optional<uint64_t> top) {
  while ((!top || writer.figures().entries < *top) && source.Next()) {
    writer.Add(source.word(), source.count());
  }
  writer.Finish();
  return writer.figures();
}

// Raised in a thread whose work is no longer wanted, after another's
// failure.
struct Stopped {};

// The parts formatted on threads and handed to the writing thread in
// order.
class PartsInOrder {
 public:
  PartsInOrder(std::vector<std::unique_ptr<EntrySource>> parts, Format format, bool total,
               size_t held)
      : parts_(std::move(parts)),
        outputs_(parts_.size()),
        format_(format),
        total_(total),
        held_(held) {}

  ListFigures Write(ByteSink& sink, size_t threads) {
    std::vector<std::thread> workers;
    try {
      for (size_t t = 0; t < threads; ++t) workers.push_back(StartThread([this] { Work(); }));
      WriteParts(sink);
    } catch (...) {
      Stop(std::current_exception());
    }
    for (std::thread& worker : workers) worker.join();
    if (failure_) std::rethrow_exception(failure_);
    return figures_;
  }

 private:
  struct Output {
    std::deque<std::string> blocks;
    bool done = false;
    ListFigures figures;
  };

  // A part's writer hands each of its blocks on.
  class BlockSink : public ByteSink {
   public:
    BlockSink(PartsInOrder& parts, size_t part) : parts_(parts), part_(part) {}
    void Write(std::string_view bytes) override { parts_.Hand(part_, std::string(bytes)); }

   private:
    PartsInOrder& parts_;
    size_t part_;
  };

  void Stop(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = failure;
    stopped_ = true;
    changed_.notify_all();
  }

  // The part being written never waits, so the writing goes on.
  void Hand(size_t part, std::string block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || part == writing_ || held_bytes_ < held_; });
    if (stopped_) throw Stopped();
    held_bytes_ += block.size();
    outputs_[part].blocks.push_back(std::move(block));
    changed_.notify_all();
  }

  void Work() {
    for (;;) {
      size_t part;
      {
        std::lock_guard lock(mutex_);
        if (stopped_ || next_ == parts_.size()) return;
        part = next_++;
      }
      try {
        BlockSink sink(*this, part);
        EntryWriter writer(format_, sink, true);
        const ListFigures figures = WriteInOrder(*parts_[part], writer, std::nullopt);
        parts_[part].reset();
        std::lock_guard lock(mutex_);
        outputs_[part].figures = figures;
        outputs_[part].done = true;
        changed_.notify_all();
      } catch (const Stopped&) {
        return;
      } catch (...) {
        Stop(std::current_exception());
        return;
      }
    }
  }

  void WriteParts(ByteSink& sink) {
    bool any = false;  // a block written: a JSON part's first comma stays
    if (const std::string head = ListHead(format_, total_); !head.empty()) sink.Write(head);
    for (size_t part = 0; part < outputs_.size(); ++part) {
      {
        std::lock_guard lock(mutex_);
        writing_ = part;
        changed_.notify_all();
      }
      for (;;) {
        std::string block;
        {
          std::unique_lock lock(mutex_);
          Output& output = outputs_[part];
          changed_.wait(lock, [&] { return stopped_ || !output.blocks.empty() || output.done; });
          if (stopped_) return;
          if (output.blocks.empty()) {
            figures_.Add(output.figures);
            break;
          }
          block = std::move(output.blocks.front());
          output.blocks.pop_front();
          held_bytes_ -= block.size();
          changed_.notify_all();
        }
        if (block.empty()) continue;
        if (format_ == Format::kJson && !any) block[0] = '[';  // "[\n[" begins the list
        any = true;
        sink.Write(block);
      }
    }
    if (const std::string end = ListEnd(format_, figures_, total_); !end.empty()) sink.Write(end);
  }

  std::vector<std::unique_ptr<EntrySource>> parts_;
  std::vector<Output> outputs_;
  Format format_;
  bool total_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t held_;
  size_t next_ = 0;     // the next part to format
  size_t writing_ = 0;  // the part being written
  size_t held_bytes_ = 0;
  bool stopped_ = false;
  std::exception_ptr failure_;
  ListFigures figures_;
};

}  // namespace

ListFigures WriteEntries(EntrySource& source, Format format, bool total, ByteSink& sink,
                         std::optional<uint64_t> top, size_t threads, size_t held) {
  // A part a thread at least: fewer parts than threads take fewer threads.
  threads = static_cast<size_t>(
      std::clamp<uint64_t>(source.SizeHint() / kEntriesPerPart, 1, std::max<size_t>(threads, 1)));
  if (!top && threads > 1 && source.CanSplit()) {
    const size_t parts = static_cast<size_t>(std::clamp<uint64_t>(
        source.SizeHint() / kEntriesPerPart, kPartsPerThread * threads, kMostParts));
    PartsInOrder in_order(source.SplitAt(source.Samples(parts - 1)), format, total, held);
    return in_order.Write(sink, threads);
  }
  EntryWriter writer(format, sink, false, total);
  return WriteInOrder(source, writer, top);
}

}  // namespace qm::words
