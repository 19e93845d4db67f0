# bash completion for gorvath-kelvo                                  -*- shell-script -*-
#
# `gorvath-kelvo move|lock DISPLAY_ID`: the command word first, then the id of a display.
# The ids are read from the program's own status report (the lines `display N: ...`), run
# with no arguments at the moment of completing and given about 2 seconds; the menu-bar
# application (the program inside an .app bundle) is never run.
#
# Written for bash 3.2 (the one macOS ships) as well as later ones, and needs nothing from
# the bash-completion package: no mapfile, no `${var,,}`, no associative arrays.

# Whether PROGRAM, a path as the shell runs it, is the menu-bar application: by the
# program's own rule for its face, a folder or file on the path (the path as given, links
# not followed) named NAME.app. That face shows a status item and does not end; it is never
# run for a report.
_gorvath_kelvo_is_application() {
  case /$1 in
    *[!/].app | *[!/].app/*) return 0 ;;
  esac
  return 1
}

# Prints the report of PROGRAM (standard error discarded, nothing to read), or nothing when
# it has not ended within about 2 seconds: it is then ended. The report goes through a file
# that is already removed, so that nothing the program leaves running keeps anyone waiting
# and nothing is left behind. Run in a subshell: it uses descriptors 3 and 4.
_gorvath_kelvo_report() {
  local file pid watchdog ended
  file=$(mktemp "${TMPDIR:-/tmp}/gorvath-kelvo.XXXXXX") || return 0
  # Written through one descriptor by the program, read through the other once it has ended.
  # shellcheck disable=SC2094
  exec 3>"$file" 4<"$file"
  rm -f "$file"
  "$1" </dev/null >&3 2>/dev/null 3>&- 4<&- &
  pid=$!
  exec 3>&-
  { sleep 2; kill "$pid"; } </dev/null >/dev/null 2>&1 4<&- &
  watchdog=$!
  wait "$pid"
  ended=$?
  kill "$watchdog" 2>/dev/null
  # 143: ended by the watchdog's SIGTERM.
  [ "$ended" -ne 143 ] && cat <&4
  exec 4<&-
}

# Prints the display ids of the report of PROGRAM (the command word as typed), or of
# gorvath-kelvo in PATH when that word names no executable file or names the menu-bar
# application, one per line; nothing when neither is a command-line program. The report's
# text is only read, never run: a line gives an id only when it begins `display N:` with N
# all digits, whatever the program's exit status.
_gorvath_kelvo_display_ids() {
  local program=$1 report line id
  exec 2>/dev/null
  case $program in
    \~/*) program=$HOME/${program#\~/} ;;
  esac
  program=$(type -P "$program")
  if [ -z "$program" ] || _gorvath_kelvo_is_application "$program"; then
    program=$(type -P gorvath-kelvo)
  fi
  [ -n "$program" ] || return 0
  _gorvath_kelvo_is_application "$program" && return 0
  report=$(_gorvath_kelvo_report "$program")
  while IFS= read -r line; do
    case $line in
      'display '[0-9]*:*) ;;
      *) continue ;;
    esac
    id=${line#display }
    id=${id%%:*}
    case $id in
      *[!0-9]*) continue ;;
    esac
    printf '%s\n' "$id"
  done <<EOF_REPORT
$report
EOF_REPORT
}

_gorvath_kelvo() {
  local cur=${COMP_WORDS[COMP_CWORD]} word
  COMPREPLY=()
  case $COMP_CWORD in
    1) for word in move lock; do
         case $word in
           "$cur"*) COMPREPLY+=("$word") ;;
         esac
       done ;;
    2) case ${COMP_WORDS[1]} in
         move | lock)
           while IFS= read -r word; do
             case $word in
               '') ;;
               "$cur"*) COMPREPLY+=("$word") ;;
             esac
           done <<EOF_IDS
$(_gorvath_kelvo_display_ids "${COMP_WORDS[0]}")
EOF_IDS
           ;;
       esac ;;
  esac
  return 0
}

complete -F _gorvath_kelvo gorvath-kelvo
