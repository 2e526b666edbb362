#!/usr/bin/env bash
# The completion as a user meets it: an interactive bash in tmux, the
# completion files laid out as installed (the tools' files among
# bash-completion's completions, their shared helper among its helpers),
# keys typed with send-keys and the screen read with capture-pane.  Each
# case: the keys ("<Tab>" for the Tab key), then the screen they leave,
# lines separated by "|".  A "#" typed after the keys shows where the
# cursor stood, and so the blank a completion added or did not.
# Usage: interactive_test.sh
set -uo pipefail
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: the interactive cases are skipped"; exit 77; }
completion=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
socket=$work/tmux.socket
trap 'tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

share=$work/share/bash-completion
mkdir -p "$share/completions" "$share/helpers" "$work/folder/sub" "$work/folder/two words"
cp "$completion"/cnt{count,merge,sort,stat,words} "$share/completions/"
cp "$completion/quillmere-files" "$share/helpers/"
cd "$work/folder"
touch STORY.TXT A.CNT b.cnt 'my notes.txt' sub/X.CNT

cases=(
  # cntwords: option values after "=", no blank after "=", files only for -o
  'cntwords --fo<Tab>'               '$ cntwords --format=#'
  'cntwords --format=<Tab><Tab>'     '$ cntwords --format=|cnt    json   jsonl  tsv|$ cntwords --format=#'
  'cntwords --format=t<Tab>'         '$ cntwords --format=tsv #'
  'cntwords --format=j<Tab>'         '$ cntwords --format=json#'
  'cntwords --format <Tab><Tab>'     '$ cntwords --format|cnt    json   jsonl  tsv|$ cntwords --format #'
  'cntwords --so<Tab>f<Tab>'         '$ cntwords --sort=freq #'
  'cntwords --jobs=<Tab><Tab>'       '$ cntwords --jobs=#'
  'cntwords --top=<Tab><Tab>'        '$ cntwords --top=#'
  'cntwords -j <Tab><Tab>'           '$ cntwords -j #'
  'cntwords -o my<Tab>'              '$ cntwords -o my\ notes.txt #'
  'cntwords --output=s<Tab>'         '$ cntwords --output=sub/#'
  'cntwords --merge tw<Tab>'         '$ cntwords --merge two\ words/#'
  'cntwords --mem<Tab><Tab>'         '$ cntwords --memory=#'
  'cntwords --temporary-directory=s<Tab>' '$ cntwords --temporary-directory=sub/#'
  'cntwords --temporary-directory=S<Tab>' '$ cntwords --temporary-directory=S#'
  # the legacy tools: "\" between folders, the orders of cntsort
  'cntstat s<Tab>'                   '$ cntstat sub\\#'
  'cntstat sub\\<Tab>'               '$ cntstat sub\\X.CNT #'
  'cntsort A.CNT <Tab>'              '$ cntsort A.CNT /#'
  'cntsort A.CNT /<Tab><Tab>'        '$ cntsort A.CNT /|/A  /F|$ cntsort A.CNT /#'
  'cntsort A.CNT /F<Tab>'            '$ cntsort A.CNT /F #'
  'cntcount <Tab><Tab>'              '$ cntcount|STORY.TXT     my notes.txt  sub\          two words\|$ cntcount #'
)

# screen: the pane's text, its trailing empty lines left out, lines
# separated by "|".
screen() {
  tmux -S "$socket" capture-pane -p -t quillmere | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | paste -sd'|'
}

# type KEYS: sends KEYS, "<Tab>" as the Tab key, each Tab given time to be
# answered before what follows.
type_keys() {
  local keys=$1 part
  while [[ -n $keys ]]; do
    part=${keys%%<Tab>*}
    [[ -n $part ]] && tmux -S "$socket" send-keys -t quillmere -l "$part"
    [[ $part == "$keys" ]] && return
    keys=${keys#*<Tab>}
    sleep 0.1
    tmux -S "$socket" send-keys -t quillmere Tab
    sleep 0.1
  done
}

# await TEXT: waits up to three seconds for the screen to read TEXT; prints
# the screen.
await() {
  local got i
  for ((i = 0; i < 60; i++)); do
    got=$(screen)
    [[ $got == "$1" ]] && break
    sleep 0.05
  done
  printf '%s' "$got"
}

tmux -S "$socket" new-session -d -s quillmere -x 80 -y 24 \
  env -i HOME="$work" HISTFILE=/dev/null TERM=screen PATH="$PATH" INPUTRC=/dev/null PS1='$ ' bash --norc --noprofile -i
tmux -S "$socket" send-keys -t quillmere \
  "for f in '$share'/completions/*; do . \"\$f\"; done; clear" Enter
await '$' >/dev/null

failures=0
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  keys=${cases[i]} expected=${cases[i + 1]}
  type_keys "$keys#"
  got=$(await "$expected")
  if [[ $got != "$expected" ]]; then
    echo "after '$keys' the screen reads '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
  # The line is dropped unrun, and the screen cleared for the next case.
  tmux -S "$socket" send-keys -t quillmere C-e C-u
  tmux -S "$socket" send-keys -t quillmere -l clear
  tmux -S "$socket" send-keys -t quillmere Enter
  await '$' >/dev/null
done
[[ $failures -eq 0 ]] || exit 1
echo "interactive completion: $((${#cases[@]} / 2)) cases"
