# The screen's script reads this first (e2e_xvfb passes it as BASH_ENV): a step that ends the
# script under set -e says which it was and whether the program still runs. Without it a failed
# command substitution or tool (a jack_lsp turned away, an xdotool hitting a window that went)
# ended the run without a word.
unset BASH_ENV
set -E
e2e_failed_step() {
  # A command substitution's failures are its caller's to judge, and a script without set -e
  # goes on after them.
  [ "$BASH_SUBSHELL" = 0 ] && [[ $- == *e* ]] || return 0
  local where="line $2" i
  for ((i = 1; i < ${#FUNCNAME[@]} - 1; i++)); do where+=" in ${FUNCNAME[i]} (called at line ${BASH_LINENO[i]})"; done
  echo "failed with status $1 at $where: $3" >&2
  if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
    echo "the program has ended; the end of its output:" >&2
    tail -30 "${work:-.}/program.log" >&2 2>/dev/null || true
  fi
}
trap 'e2e_failed_step $? $LINENO "$BASH_COMMAND"' ERR
