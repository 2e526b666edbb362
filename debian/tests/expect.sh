# Sourced by the tests: a scratch folder to work in, and the comparison of
# what a program wrote with the bytes expected.
set -eu
cd "${AUTOPKGTEST_TMP:?the tests run under autopkgtest}"

# expect FILE BYTES: FILE holds exactly BYTES (written as printf's format,
# so "\r\n" is CR LF).
expect() {
  printf "$2" > expected
  if ! cmp -s expected "$1"; then
    echo "$1 is not what was expected; it holds:"
    od -c "$1"
    exit 1
  fi
}

# status COMMAND...: runs COMMAND and prints its exit status.
status() {
  "$@" && echo 0 || echo $?
}
