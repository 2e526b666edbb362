/*
 * Checks the transcript's text format and its writer against literal expected strings. Quoted
 * texts are tried in both directions, including malformed input and the exact error wording. Call
 * lines are built by chaining on a temporary and compared whole, and the test for an earlier
 * transcript gets openings that should and should not pass. The last tests cover a transcript's
 * three kinds of destination: none, a stream and a file descriptor.
 */
#include "bridge/script/transcript.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <sstream>

#include "shell/bridge.h"

namespace qm {
namespace {

TEST(TranscriptTest, QuotesTextsWithEscapes) {
  struct Case {
    // A std::string, since one case holds a zero byte; that case gives its length, 3, because a
    // plain literal would end at the zero.
    std::string text;
    const char* quoted;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"A.CNT ", "\"A.CNT \""},
      {"Total=  3\rDistinct=  1", "\"Total=  3\\rDistinct=  1\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\t", "\"\\n\\t\""},
      {std::string("\0\x01\x1F", 3), "\"\\x00\\x01\\x1F\""},
      {" ~\x7F\x81\xFF", "\" ~\\x7F\\x81\\xFF\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteText(c.text), c.quoted);
    std::string back;
    size_t end = 0;
    std::string problem;
    ASSERT_TRUE(UnquoteText(c.quoted, back, end, problem)) << problem;
    EXPECT_EQ(back, c.text);
    // The end lies past the closing quote: for the text of A.CNT and a space, 6 bytes, it is 8.
    EXPECT_EQ(end, std::string(c.quoted).size());
  }
}

TEST(TranscriptTest, ReadsLowerCaseHexAndStopsAtTheClosingQuote) {
  std::string text, problem;
  size_t end = 0;
  ASSERT_TRUE(UnquoteText("\"\\xe9x\" rest", text, end, problem));
  EXPECT_EQ(text, "\xE9x");
  // Quote, the four characters of \xe9, x and the closing quote make 7; the rest is left unread.
  EXPECT_EQ(end, 7u);
}

TEST(TranscriptTest, RejectsMalformedQuotedTexts) {
  struct Case {
    const char* quoted;
    const char* problem;
  };
  // A backslash as the last character counts as a missing closing quote, not as an unknown escape.
  // In the \x4 case the closing quote stands where the second digit is needed.
  const Case cases[] = {
      {"abc", "expected a quoted text"},
      {"\"abc", "expected '\"' to close the quoted text"},
      {"\"abc\\", "expected '\"' to close the quoted text"},
      {"\"\\q\"", "unknown escape \\q"},
      {"\"\\x4\"", "expected two hexadecimal digits after \\x"},
      {"\"\\xG0\"", "expected two hexadecimal digits after \\x"},
  };
  for (const Case& c : cases) {
    std::string text, problem;
    size_t end = 0;
    EXPECT_FALSE(UnquoteText(c.quoted, text, end, problem)) << c.quoted;
    EXPECT_EQ(problem, c.problem) << c.quoted;
  }
}

// What a new transcript may replace: an earlier one, also of a script that
// refused the connection; a file that only holds such a line later is none.
TEST(TranscriptTest, BeginsAsTranscriptOnlyWithTheOpeningCall) {
  // The second start has no line end, so a file cut off right after its first line still passes.
  const char* const transcripts[] = {
      "BridgeOpen(\"QLM\", 1)\nBridgeStatus() -> 0\n",
      "BridgeOpen(\"QLM\", 1)",
      "# 1: refuse\nBridgeOpen(\"QLM\", 1)\nBridgeStatus() -> 1\n",
  };
  for (const char* start : transcripts) EXPECT_TRUE(BeginsAsTranscript(start)) << start;
  // The opening call must stand at the very start of its line, with its arguments, and a refusal
  // line needs its step number and the call after it.
  const char* const others[] = {
      "the cat saw the other cat\r\nBridgeOpen(\"QLM\", 1)\n",
      "THE, 3\r\nCAT, 1\r\n",
      "notes: BridgeOpen(\"QLM\", 1)\n",
      " BridgeOpen(\"QLM\", 1)\n",
      "BridgeOpen\n",
      "# refuse\nBridgeOpen(\"QLM\", 1)\n",
      "# 1: refuse",
      "",
  };
  for (const char* start : others) EXPECT_FALSE(BeginsAsTranscript(start)) << start;
}

TEST(TranscriptTest, CallLinesWriteSixteenBitValuesUnsigned) {
  EXPECT_EQ(CallLine("BridgeOpen").Text("QLM").Number(1).str(), "BridgeOpen(\"QLM\", 1)");
  EXPECT_EQ(CallLine("BridgeClose").str(), "BridgeClose()");
  EXPECT_EQ(CallLine("BridgeStatus").Returns().Number(0).str(), "BridgeStatus() -> 0");
  // SC_CLOSE is above 32767, so it is negative as an int16_t and shows whether the value is
  // converted to unsigned.
  EXPECT_EQ(CallLine("BridgePeekMessage")
                .Returns()
                .Number(WM_SYSCOMMAND)
                .Number(SC_CLOSE)
                .Number(0)
                .str(),
            "BridgePeekMessage() -> 274, 61536, 0");
  EXPECT_EQ(CallLine("GetWindowText").Number(7).Returns().Text("C.CNT").Number(5).str(),
            "GetWindowText(7) -> \"C.CNT\", 5");
  EXPECT_EQ(Unsigned16(-1), "65535");
}

TEST(TranscriptTest, ACallLineNotRecordedIsBuiltAsNothing) {
  CallLine call("GetWindowText", false);
  call.Number(7).Returns().Text("C.CNT").Number(5);
  EXPECT_FALSE(call.recorded());
  EXPECT_EQ(call.str(), "");
  EXPECT_TRUE(CallLine("BridgeClose").recorded());
}

TEST(TranscriptTest, DiscardsOnlyWhenNothingWouldBeWritten) {
  std::ostringstream out;
  Transcript silent;
  Transcript to_stream(&out);
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // A negative descriptor would make to_file look like a transcript without a destination, and the
  // checks below would mean nothing.
  ASSERT_GE(fd, 0);
  // Takes over the descriptor, so the test does not close it itself.
  Transcript to_file(fd, "/dev/null");
  EXPECT_TRUE(silent.discards());
  EXPECT_FALSE(to_stream.discards());
  EXPECT_FALSE(to_file.discards());
  ASSERT_TRUE(to_file.Close());
  EXPECT_TRUE(to_file.discards());
}

TEST(TranscriptTest, WritesEachLineWithALineEnd) {
  std::ostringstream out;
  // The stream is declared first and so destroyed last, as the transcript keeps a pointer to it.
  Transcript transcript(&out);
  EXPECT_TRUE(transcript.Write("one"));
  EXPECT_TRUE(transcript.Write("two"));
  EXPECT_EQ(out.str(), "one\ntwo\n");
  // Without a stream or a file nothing is written, and nothing fails.
  Transcript silent;
  EXPECT_TRUE(silent.Write("nothing"));
  EXPECT_TRUE(silent.Close());
  EXPECT_EQ(silent.failure(), "");
}

}  // namespace
}  // namespace qm
