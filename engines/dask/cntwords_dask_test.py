#!/usr/bin/python3
"""cntwords-dask without a cluster: its command line, its blocks and word
ranges, its tasks' failures, the whole run on a client that runs each task
at once, and its --help text, manual page and completion against its
option table.

Usage: cntwords_dask_test.py CNTWORDS_DASK CNTWORDS SOURCE_DIR
"""

import importlib.machinery
import io
import os
import re
import subprocess
import sys
import tempfile
import types
import unittest

PROGRAM, CNTWORDS, SOURCE_DIR = sys.argv[1:4]
del sys.argv[1:4]


def load_program():
    """The program as a module: its file, without a .py ending, run in a
    module of its own."""
    module = types.ModuleType("cntwords_dask")
    module.__file__ = PROGRAM
    importlib.machinery.SourceFileLoader("cntwords_dask", PROGRAM).exec_module(module)
    return module


cd = load_program()


def has_distributed():
    """Whether python3-distributed can be imported here."""
    try:
        import distributed  # noqa: F401  (only whether it loads)
    except ImportError:
        return False
    return True


def run_program(args, **kwargs):
    return subprocess.run([PROGRAM] + args, capture_output=True, text=True, **kwargs)


class CommandLineTest(unittest.TestCase):
    def test_settings(self):
        cases = [
            (["a"], dict(files=["a"], final_args=[], scheduler=None, local=None)),
            (["--local=4", "a", "b"], dict(local=4, files=["a", "b"])),
            (["--loc", "4", "a"], dict(local=4)),
            (["--sched=tcp://h:1", "a"], dict(scheduler="tcp://h:1")),
            (["--block-size=3", "a"], dict(block_size=3)),
            (["--block-size=2K", "a"], dict(block_size=2048)),
            (["--block-size=5m", "a"], dict(block_size=5 << 20)),
            (["--block-size=1G", "a"], dict(block_size=1 << 30)),
            (["--reducers=7", "--retries=0", "a"], dict(reducers=7, retries=0)),
            (["--cntwords", "/x/cntwords", "a"], dict(cntwords="/x/cntwords")),
            (["--format=json", "--sort", "freq", "--top=0", "a"],
             dict(final_args=["--format=json", "--sort=freq", "--top=0"])),
            (["-oOUT", "a"], dict(final_args=["--output=OUT"])),
            (["--ngrams=2", "--segment=uax29", "--norm", "nfkc", "--enc=latin1", "a"],
             dict(map_args=["--ngrams=2", "--segment=uax29", "--normalize=nfkc",
                            "--encoding=latin1"], final_args=[], encoding="latin1")),
            (["--total", "--min-count=2", "--stop-words=S", "--format=jsonl", "a"],
             dict(final_args=["--total", "--min-count=2", "--stop-words=S", "--format=jsonl"],
                  map_args=[], stop_words="S")),
            # Where each cntwords holds its counts, in every stage.
            (["--memory=512M", "--temp", "/var/tmp", "a"],
             dict(every_args=["--memory=512M", "--temporary-directory=/var/tmp"], map_args=[],
                  final_args=[])),
            # The last --format is the one written: tsv then cnt goes with --total.
            (["--format=tsv", "--total", "--format=cnt", "a"],
             dict(final_args=["--format=tsv", "--total", "--format=cnt"])),
            (["-o", "-x", "a"], dict(final_args=["--output=-x"], files=["a"])),
            (["--out=O", "a"], dict(final_args=["--output=O"])),
            (["--", "--local=2", "-o"], dict(files=["--local=2", "-o"], local=None)),
            (["--help"], dict(help=True)),
            (["--vers"], dict(version=True)),
        ]
        for args, expected in cases:
            settings = cd.parse_command_line(args)
            for name, value in expected.items():
                self.assertEqual(getattr(settings, name), value, args)

    def test_usage_errors(self):
        cases = [
            ([], "no FILE to count"),
            (["-"], "standard input cannot be counted on a cluster; name a FILE"),
            (["--local=2", "--scheduler=tcp://h:1", "a"],
             "'--scheduler' and '--local' name two clusters; give one"),
            (["--s=x", "a"], "option '--s' is ambiguous; possibilities: '--scheduler' '--sort' "
                             "'--stop-words' '--segment'"),
            (["--to", "a"], "option '--to' is ambiguous; possibilities: '--top' '--total'"),
            (["--lines", "a"], "unrecognized option '--lines'"),
            (["--jobs=2", "a"], "unrecognized option '--jobs'"),
            (["-j2", "a"], "invalid option -- 'j'"),
            (["--help=x"], "option '--help' doesn't allow an argument"),
            (["a", "--top"], "option '--top' requires an argument"),
            (["a", "-o"], "option requires an argument -- 'o'"),
            (["--format=xml", "a"],
             "invalid argument 'xml' for '--format' (cnt, tsv, json or jsonl)"),
            (["--segment=words", "a"], "invalid argument 'words' for '--segment' (uax29)"),
            (["--normalize=nfd", "a"], "invalid argument 'nfd' for '--normalize' (nfc or nfkc)"),
            (["--ngrams=0", "a"], "invalid argument '0' for '--ngrams'"),
            (["--min-count=0", "a"], "invalid argument '0' for '--min-count'"),
            (["--stop-words=", "a"], "an empty name for '--stop-words'"),
            (["--stop-words=-", "a"],
             "standard input cannot be the stop words on a cluster; name a FILE"),
            (["--format=tsv", "--min-count=2", "a"],
             "'--min-count' would make partial counts (--format=tsv) inexact"),
            (["--total", "--format=tsv", "a"],
             "'--total' does not go with partial counts (--format=tsv): they hold entries alone"),
            (["--sort=size", "a"], "invalid argument 'size' for '--sort' (alpha or freq)"),
            (["--top=+1", "a"], "invalid argument '+1' for '--top'"),
            (["--top=18446744073709551616", "a"],
             "invalid argument '18446744073709551616' for '--top'"),
            (["--local=0", "a"], "invalid argument '0' for '--local'"),
            (["--reducers=x", "a"], "invalid argument 'x' for '--reducers'"),
            (["--block-size=0", "a"], "invalid argument '0' for '--block-size'"),
            (["--block-size=K", "a"], "invalid argument 'K' for '--block-size'"),
            (["--block-size=1T", "a"], "invalid argument '1T' for '--block-size'"),
            (["--output=", "a"], "an empty name for '--output'"),
            (["--cntwords=", "a"], "an empty name for '--cntwords'"),
            (["--temporary-directory=", "a"], "an empty name for '--temporary-directory'"),
        ]
        for args, message in cases:
            with self.assertRaises(cd.UsageError, msg=args) as caught:
                cd.parse_command_line(args)
            self.assertEqual(str(caught.exception), message, args)

    def test_the_program_ends_as_the_other_tools_do(self):
        missing = os.path.join(tempfile.gettempdir(), "cntwords-dask-no-such-file")
        cases = [
            (["--help"], 0, "Usage: cntwords-dask [--scheduler=ADDRESS | --local=N]", ""),
            (["--version"], 0, "cntwords-dask (Quillmere) ", ""),
            (["--top=x", "a"], 1, "",
             "cntwords-dask: invalid argument 'x' for '--top'\n"
             "Try 'cntwords-dask --help' for more information.\n"),
            # Every FILE that cannot be read is reported before a cluster starts.
            ([missing, "/", missing], 2, "",
             "cntwords-dask: %s: No such file or directory\n"
             "cntwords-dask: /: Is a directory\n"
             "cntwords-dask: %s: No such file or directory\n" % (missing, missing)),
            (["--stop-words=" + missing, "/etc/hostname"], 2, "",
             "cntwords-dask: %s: No such file or directory\n" % missing),
            # The cntwords that is run knows the encodings.
            (["--cntwords=" + CNTWORDS, "--encoding=no-such", "a"], 1, "",
             "cntwords-dask: invalid argument 'no-such' for '--encoding' (an encoding such as "
             "ISO-8859-1, windows-1252 or UTF-16)\n"
             "Try 'cntwords-dask --help' for more information.\n"),
            # And the sizes.
            (["--cntwords=" + CNTWORDS, "--memory=1X", "a"], 1, "",
             "cntwords-dask: invalid argument '1X' for '--memory'\n"
             "Try 'cntwords-dask --help' for more information.\n"),
        ]
        for args, status, out_begins, err in cases:
            done = run_program(args)
            self.assertEqual(done.returncode, status, args)
            self.assertTrue(done.stdout.startswith(out_begins), (args, done.stdout))
            self.assertEqual(done.stderr, err, args)

    def test_a_file_that_is_not_regular_is_refused(self):
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "fifo")
            os.mkfifo(fifo)
            with self.assertRaises(cd.RunError) as caught:
                cd.file_blocks([fifo, "/dev/null"], 1 << 20)
            self.assertEqual(str(caught.exception),
                             "cntwords-dask: %s: not a regular file\n"
                             "cntwords-dask: /dev/null: not a regular file" % fifo)

    def test_a_closed_standard_output_is_reported_not_written(self):
        for args in (["--version"], ["--local=1", "/etc/hostname"]):
            done = subprocess.run(["sh", "-c", 'exec "$0" "$@" >&-', PROGRAM] + args,
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 2, args)
            self.assertEqual(done.stderr,
                             "cntwords-dask: standard output: Bad file descriptor\n", args)


class BlocksTest(unittest.TestCase):
    def test_blocks_end_after_a_line_end_once_full(self):
        cases = [
            (b"", 4, []),
            (b"abc", 4, [(0, 3)]),
            (b"ab\ncd\nef\n", 1, [(0, 3), (3, 3), (6, 3)]),
            (b"ab\ncd\nef\n", 3, [(0, 3), (3, 3), (6, 3)]),
            (b"ab\ncd\nef\n", 4, [(0, 6), (6, 3)]),
            (b"ab\ncd\nef\n", 9, [(0, 9)]),
            (b"a long line\nb\n", 2, [(0, 12), (12, 2)]),
            (b"no line end at all", 2, [(0, 18)]),
            (b"\n\n\n\n", 2, [(0, 2), (2, 2)]),
            (b"ab\r\ncd", 3, [(0, 4), (4, 2)]),
        ]
        for text, block_size, expected in cases:
            got = cd.split_blocks(io.BytesIO(text), len(text), block_size)
            self.assertEqual(got, expected, (text, block_size))

    def test_what_cannot_be_cut_at_line_ends_is_one_block(self):
        cases = [
            (b"plain\ntext", None, False),
            (b"caf\xe9\n", "ISO-8859-1", False),
            (b"caf\xe9\n", "windows-1252", False),
            (b"\x83e\n", "Shift_JIS", False),
            (b"\x1f\x8b\x08\x00", None, True),
            (b"BZh91AY", None, True),
            (b"\xfd7zXZ\x00\x00", None, True),
            (b"\x28\xb5\x2f\xfd\x00", None, True),
            (b"\xef\xbb\xbfword\n", None, True),
            (b"\xff\xfew\x00", None, True),
            (b"\xfe\xff\x00w", None, True),
            (b"\x00\x00\xfe\xff", None, True),
            (b"w\x00\n\x00", "UTF-16LE", True),
            (b"\x1b$B", "ISO-2022-JP", True),
            (b"+AOk-\n", "UTF-7", True),
            (b"\x81%", "cp037", True),
            (b"text\n", "ibm-943_P15A-2003", True),  # a name ICU has and Python not
        ]
        for head, encoding, whole in cases:
            self.assertEqual(cd.is_one_block(head, encoding), whole, (head, encoding))
        with tempfile.TemporaryDirectory() as folder:
            packed = os.path.join(folder, "packed.txt")
            subprocess.run("seq 100000 | sed 's/^/w/' | gzip >'%s'" % packed, shell=True,
                           check=True)
            size = os.path.getsize(packed)
            self.assertEqual(cd.file_blocks([packed], 64), [(packed, packed, 0, size)])

    def test_blocks_tile_a_file_at_line_ends(self):
        text = b"".join(b"w%d " % n * (n % 7) + b"\n" for n in range(3000)) + b"tail"
        for block_size in (1, 10, 100, 1000, 1 << 16, 1 << 20):
            blocks = cd.split_blocks(io.BytesIO(text), len(text), block_size)
            self.assertEqual(b"".join(text[o:o + n] for o, n in blocks), text)
            for offset, length in blocks[:-1]:
                self.assertGreaterEqual(length, block_size)
                self.assertEqual(text[offset + length - 1:offset + length], b"\n")


class RangesTest(unittest.TestCase):
    TSV = b"".join(b"%s\t%d\n" % (word, n) for n, word in enumerate(
        [b"A", b"AB", b"B", b"CAF\xc3\x89", b"DOG", b"E", b"\xc3\x89T\xc3\x89", b"\xe6\x97\xa5"]))

    def test_each_word_goes_to_the_range_that_holds_it(self):
        parts = cd.split_ranges(self.TSV, [b"AB", b"DOG", b"\xc3"])
        self.assertEqual(parts, (b"A\t0\n", b"AB\t1\nB\t2\nCAF\xc3\x89\t3\n",
                                 b"DOG\t4\nE\t5\n", b"\xc3\x89T\xc3\x89\t6\n\xe6\x97\xa5\t7\n"))
        self.assertEqual(cd.split_ranges(self.TSV, []), (self.TSV,))
        self.assertEqual(cd.split_ranges(b"", [b"M"]), (b"", b""))
        # Every cut of every partial count, at each word and between words.
        words = [b"A", b"AB", b"ABC", b"B", b"BA", b"Z", b"\xc3\x89"]
        for first in range(len(words)):
            for last in range(first, len(words)):
                tsv = b"".join(b"%s\t1\n" % word for word in words[first:last + 1])
                for boundary in words + [b"", b"AA", b"C", b"\xff"]:
                    below = b"".join(b"%s\t1\n" % w for w in words[first:last + 1] if w < boundary)
                    self.assertEqual(cd.split_ranges(tsv, [boundary]),
                                     (below, tsv[len(below):]), (tsv, boundary))

    def test_boundaries_cut_the_sample_into_even_increasing_ranges(self):
        words = [b"%05d" % n for n in range(1000)]
        # Two maps of 1000 lines each: one sampled in full, one in tenths.
        samples = [(words[:500], 1000), (words[500::10], 1000)]
        boundaries = cd.choose_boundaries(samples, 4)
        self.assertEqual(boundaries, [b"00250", b"00500", b"00750"])
        self.assertEqual(cd.choose_boundaries([([b"A", b"A", b"A", b"B"], 4)], 4), [b"B"])
        self.assertEqual(cd.choose_boundaries([([b"A", b"B"], 2)], 1), [])
        self.assertEqual(cd.choose_boundaries([([], 0)], 3), [])

    def test_samples_are_spread_over_the_partial_count(self):
        self.assertEqual(cd.sample_words(self.TSV, 4),
                         ([b"A", b"B", b"DOG", b"\xc3\x89T\xc3\x89"], 8))
        self.assertEqual(cd.sample_words(self.TSV, 100)[0][-1], b"\xe6\x97\xa5")
        self.assertEqual(cd.sample_words(b"", 4), ([], 0))


class TasksTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as stream:
            stream.write(data)
        return path

    def test_a_block_is_counted_by_cntwords(self):
        path = self.write("t.txt", b"the cat\nsaw the dog\ncaf\xc3\xa9 the\n")
        got = cd.count_block(CNTWORDS, [], "t.txt", path, 8, 12)
        self.assertEqual(got, (b"DOG\t1\nSAW\t1\nTHE\t1\n", b""))
        got = cd.count_block(CNTWORDS, [], "t.txt", path, 20, 4)
        self.assertEqual(got, (b"CAF\t1\n", b"cntwords: standard input: warning: 1 byte is not "
                                             b"UTF-8 (counted as a separator)\n"))
        for args in ([], ["--memory=16K"]):
            self.assertEqual(cd.merge_range(CNTWORDS, args, 0, b"A\t1\nB\t2\n", b"", b"B\t3\n"),
                             b"A\t1\nB\t5\n")
        self.assertEqual(cd.merge_range("/nonexistent/cntwords", [], 0, b"", b""), b"")

    def test_a_failed_task_raises_what_went_wrong(self):
        path = self.write("t.txt", b"abc\n")
        script = self.write("fails", b"#!/bin/sh\necho 'cntwords: it broke' >&2\nexit 2\n")
        os.chmod(script, 0o755)
        killed = self.write("killed", b"#!/bin/sh\nkill -KILL $$\n")
        os.chmod(killed, 0o755)
        missing = os.path.join(self.folder.name, "none")
        cases = [
            (lambda: cd.count_block(script, [], "t.txt", path, 0, 4),
             "t.txt, bytes 0 to 4: %s ended with status 2: cntwords: it broke" % script),
            (lambda: cd.count_block(killed, [], "t.txt", path, 0, 4),
             "t.txt, bytes 0 to 4: %s ended by signal 9" % killed),
            (lambda: cd.count_block(missing, [], "t.txt", path, 0, 4),
             "%s: No such file or directory" % missing),
            (lambda: cd.count_block(CNTWORDS, [], "gone.txt", missing, 0, 4),
             "gone.txt: No such file or directory"),
            (lambda: cd.count_block(CNTWORDS, [], "t.txt", path, 2, 4),
             "t.txt, bytes 2 to 6: the file was shortened while it was counted"),
            (lambda: cd.merge_range(script, [], 3, b"A\t1\n"),
             "word range 3: %s ended with status 2: cntwords: it broke" % script),
        ]
        for task, message in cases:
            with self.assertRaises(RuntimeError) as caught:
                task()
            self.assertEqual(str(caught.exception), message)

    @unittest.skipUnless(has_distributed(), "python3-distributed is not installed")
    def test_the_ranges_concatenate_into_the_whole_count(self):
        text = "".join("%s%d caf\u00e9 \u65e5\u672c %s\n" % ("w" * (n % 5 + 1), n % 997, "x" * (n % 3))
                       for n in range(20000)).encode()
        paths = [self.write("a.txt", text), self.write("b.txt", text[:7777]),
                 self.write("empty.txt", b"")]
        one = subprocess.run([CNTWORDS, "--format=tsv"] + paths, capture_output=True)
        whole = one.stdout
        # b.txt ends within a character.
        warnings = one.stderr.decode().replace("cntwords: ", "").splitlines()
        self.assertEqual(len(warnings), 1)
        spills = os.path.join(self.folder.name, "spills")
        os.mkdir(spills)
        # Each cntwords within a small budget, its runs in a folder of its own.
        budget = ["--memory=16K", "--temporary-directory=" + spills]
        for reducers, held in ((1, []), (3, []), (8, []), (3, budget)):
            settings = cd.parse_command_line(["--block-size=10K", "--reducers=%d" % reducers,
                                              "--cntwords=" + CNTWORDS] + held + paths)
            blocks = cd.file_blocks(settings.files, settings.block_size)
            self.assertGreater(len(blocks), 20)
            client = ClientThatRunsAtOnce()
            self.assertEqual(cd.count_on_cluster(client, settings, blocks), (whole, warnings))
            # Each range was added up by itself: no word in two ranges.
            sums = [result for name, result in client.done if name == "merge_range"]
            self.assertEqual(len(sums), reducers)
            self.assertEqual(b"".join(sums), whole)
        self.assertEqual(os.listdir(spills), [])
        # The folder reaches the tasks: one that is missing fails them.
        missing = os.path.join(spills, "none")
        settings = cd.parse_command_line(["--block-size=10K", "--retries=0",
                                          "--temporary-directory=" + missing,
                                          "--cntwords=" + CNTWORDS] + paths)
        with self.assertRaises(cd.RunError) as caught:
            cd.count_on_cluster(ClientThatRunsAtOnce(), settings,
                                cd.file_blocks(settings.files, settings.block_size))
        self.assertIn(missing, str(caught.exception))

    def test_the_files_warnings_add_up_over_their_blocks(self):
        def undecodable(n):
            return (b"cntwords: standard input: warning: %d byte%s not UTF-8 (counted as %s)\n" %
                    (n, b" is" if n == 1 else b"s are", b"a separator" if n == 1 else b"separators"))
        blocks = [("a", "/a", 0, 5), ("a", "/a", 5, 5), ("a", "/a", 10, 5), ("b", "/b", 0, 5),
                  ("a", "/a", 0, 5), ("c", "/c", 0, 9)]
        said = [undecodable(1), b"", undecodable(2) + b"cntwords: standard input: it said\n",
                undecodable(1), b"", b"cntwords: standard input: it said\n" * 2]
        self.assertEqual(cd.file_warnings(blocks, said), [
            "a: it said", "a: warning: 3 bytes are not UTF-8 (counted as separators)",
            "b: warning: 1 byte is not UTF-8 (counted as a separator)", "c: it said"])

    @unittest.skipUnless(has_distributed(), "python3-distributed is not installed")
    def test_whole_files_and_counting_options_give_what_one_cntwords_gives(self):
        text = "".join("Caf\u00e9 \ufb01ne \u65e5\u672c\u8a9e word%d x\n" % (n % 50)
                       for n in range(3000))
        packed = self.write("packed.txt", b"")
        with open(packed, "wb") as stream:
            subprocess.run(["gzip", "-c"], input=text.encode(), stdout=stream, check=True)
        paths = [packed, self.write("utf16.txt", text.encode("utf-16")),
                 self.write("bad.txt", text.encode()[:-3] + b"\xff\xfe\n" + text.encode()[:-3])]
        latin1 = self.write("latin1.txt", text.encode("latin-1", "replace"))
        cases = [([], paths), (["--encoding=ISO-8859-1"], [latin1]),
                 (["--ngrams=2", "--segment=uax29", "--normalize=nfkc"], paths)]
        for args, files in cases:
            one = subprocess.run([CNTWORDS, "--format=tsv"] + args + files, capture_output=True)
            warnings = one.stderr.decode().replace("cntwords: ", "").splitlines()
            settings = cd.parse_command_line(["--block-size=8K", "--cntwords=" + CNTWORDS] +
                                             args + files)
            blocks = cd.file_blocks(settings.files, settings.block_size, settings.encoding)
            self.assertEqual(cd.count_on_cluster(ClientThatRunsAtOnce(), settings, blocks),
                             (one.stdout, warnings), args)

    @unittest.skipUnless(has_distributed(), "python3-distributed is not installed")
    def test_a_task_that_still_fails_ends_the_run_with_its_line(self):
        path = self.write("t.txt", b"abc\n")
        settings = cd.parse_command_line(["--cntwords=/nonexistent/cntwords", path])
        with self.assertRaises(cd.RunError) as caught:
            cd.count_on_cluster(ClientThatRunsAtOnce(), settings, cd.file_blocks([path], 64))
        self.assertEqual(str(caught.exception),
                         "cntwords-dask: /nonexistent/cntwords: No such file or directory")


class ClientThatRunsAtOnce:
    """A client whose tasks run when submitted, in this process; it keeps
    what each returned."""

    def __init__(self):
        self.done = []

    def scheduler_info(self):
        return {"workers": {"one": {}, "two": {}}}

    def submit(self, function, *args, **options):
        result = function(*args)
        self.done.append((function.__name__, result))
        return result

    def gather(self, results):
        return list(results)


class TableTest(unittest.TestCase):
    """The --help text, cntwords-dask(1) and the bash completion name the
    options of the table, and only those."""

    SPELLINGS = {s for option in cd.OPTIONS for s in option.spellings}

    def read(self, path):
        with open(os.path.join(SOURCE_DIR, path), encoding="utf-8") as stream:
            return stream.read()

    def test_the_help_text_has_a_row_for_each_option_and_choice(self):
        text = cd.usage_text()
        for option in cd.OPTIONS:
            for word, _ in option.choices:
                self.assertIn("\n  %s=%s " % (option.spellings[-1], word), text)
            if option.help:
                self.assertIn("\n  %s" % ", ".join(option.spellings), text)

    def test_the_manual_page_describes_the_options_of_the_table(self):
        page = self.read("man/cntwords-dask.1")
        options = page.split("\n.SH OPTIONS\n")[1].split("\n.SH ")[0]
        tags = re.findall(r"^\.TP\n(.*)$", options, re.M)
        named = set()
        for tag in tags:
            named |= set(re.findall(r"(--?[a-z][a-z-]*)", tag.replace("\\-", "-")))
        self.assertEqual(named, self.SPELLINGS)
        self.assertIn(".B cntwords\\-dask", page.split("\n.SH SYNOPSIS\n")[1])

    def test_the_completion_offers_the_options_and_choices_of_the_table(self):
        script = os.path.join(SOURCE_DIR, "completion", "cntwords-dask")

        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        open(os.path.join(folder.name, "x.txt"), "w").close()
        os.mkdir(os.path.join(folder.name, "sub"))

        def complete(*words):
            line = " ".join("'%s'" % w for w in words)
            done = subprocess.run(
                ["bash", "-c", '. "$0"; COMP_WORDS=(%s); COMP_CWORD=%d; _cntwords_dask; '
                 'printf "%%s\\n" "${COMPREPLY[@]}"' % (line, len(words) - 1), script],
                capture_output=True, text=True, check=True, cwd=folder.name)
            return set(done.stdout.split())

        offered = {w.rstrip("=") for w in complete("cntwords-dask", "-")}
        self.assertEqual(offered, self.SPELLINGS)
        self.assertEqual(complete("cntwords-dask", ""), {"x.txt", "sub"})
        for option in cd.OPTIONS:
            name = option.spellings[-1]
            words = {w for w, _ in option.choices}
            if option.value and not words:
                offered = {"file": {"x.txt", "sub"}, "folder": {"sub"}}.get(option.completion, set())
                for spelling in option.spellings:
                    self.assertEqual(complete("cntwords-dask", spelling, ""), offered, spelling)
            if words:
                self.assertEqual(complete("cntwords-dask", name, "="), words, name)
                self.assertEqual(complete("cntwords-dask", name + "=" + option.choices[0][0]),
                                 {option.choices[0][0]}, name)


if __name__ == "__main__":
    unittest.main(verbosity=1)
