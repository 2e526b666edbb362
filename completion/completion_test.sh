#!/usr/bin/env bash
# The tools' bash completion, the files beside this test, called as bash
# calls it, in a folder of text files, count files and folders.  Each case:
# the command line up to the cursor (words separated by "|", as the shell
# splits them), then the expected completions, sorted, separated by blanks.
# Usage: completion_test.sh
set -uo pipefail
completion=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir sub 'two words' .hidden
touch STORY.TXT notes.txt README A.CNT b.cnt OLD.BNT sub/X.CNT sub/Y.TXT 'two words/Z.CNT'

for tool in cntcount cntstat cntsort cntmerge; do
  # shellcheck disable=SC1090
  . "$completion/$tool"
done

cases=(
  # cntcount: text files and folders, "\" between folders
  'cntcount|'                  'STORY.TXT notes.txt sub\ two words\'
  'cntcount|n'                 'notes.txt'
  'cntcount|N'                 'notes.txt'
  'cntcount|sub\\'             'sub\Y.TXT'
  'cntcount|sub/'              'sub\Y.TXT'
  'cntcount|two\ words\\'      ''
  'cntcount|STORY.TXT|'        ''
  # cntstat: count files and backups
  'cntstat|'                   'A.CNT OLD.BNT b.cnt sub\ two words\'
  'cntstat|B'                  'b.cnt'
  "cntstat|'two words\\"       'two words\Z.CNT'
  'cntstat|sub\\x'             'sub\X.CNT'
  # cntsort: the file, then the order
  'cntsort|a'                  'A.CNT'
  'cntsort|A.CNT|'             '/A /F'
  'cntsort|A.CNT|/F'           '/F'
  'cntsort|A.CNT|/A|'          ''
  # cntmerge: inputs, then the output after "/" in the current folder
  'cntmerge|'                  'A.CNT OLD.BNT b.cnt sub\ two words\'
  'cntmerge|A.CNT|/'           '/A.CNT /OLD.BNT /b.cnt /sub\ /two words\'
  'cntmerge|A.CNT|/o'          '/OLD.BNT'
  'cntmerge|A.CNT|/sub\\'      '/sub\X.CNT'
  'cntmerge|A.CNT|/OUT.CNT|'   ''
  'cntmerge|A|B|C|D|E|'        ''
  'cntmerge|A|B|C|D|'          'A.CNT OLD.BNT b.cnt sub\ two words\'
)

failures=0
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  line=${cases[i]} expected=${cases[i + 1]}
  IFS='|' read -r -a COMP_WORDS <<<"$line"
  [[ $line == *'|' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_${COMP_WORDS[0]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' ')
  if [[ $got != "$expected" ]]; then
    echo "completion of '$line': got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]] || exit 1
echo "completion: $((${#cases[@]} / 2)) cases"
