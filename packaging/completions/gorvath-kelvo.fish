# fish completion for gorvath-kelvo
#
# `gorvath-kelvo move|lock DISPLAY_ID`: the command word first, then the id of a display,
# described by its line of the program's own status report (run with no arguments at the
# moment of completing and given about 2 seconds; the menu-bar application, the program
# inside an .app bundle, is never run). Nothing else: no options, no files.

# True when the cursor is on the word after move or lock.
function __gorvath_kelvo_wants_display
    set -l words (commandline -opc)
    test (count $words) -eq 2; and contains -- $words[2] move lock
end

# Whether a path, as the shell runs it, is the menu-bar application: by the program's own
# rule for its face, a folder or file on the path (as given, links not followed) named
# NAME.app. That face shows a status item and does not end; it is never run for a report.
function __gorvath_kelvo_is_application
    string match -qr -- '(^|/)[^/]+\.app(/|$)' $argv[1]
end

# The display ids of the report of the command being completed (or of gorvath-kelvo in
# PATH when that word names no executable file or names the menu-bar application), each
# with its line's start as the description: "1<TAB>built-in 1512x982 at (0, 0)". The report
# is given about 2 seconds (then the program is ended and nothing is offered), through a
# file already removed, so that nothing the program leaves running keeps the shell waiting;
# sh runs it, as fish would announce the end of each job. The report is only read, never
# run: an id comes from a line that begins `display N:` with N all digits, whatever the
# program's exit status; its standard error is discarded.
function __gorvath_kelvo_display_ids
    set -l program (commandline -opc)[1]
    string match -q -- '~/*' $program; and set program $HOME/(string sub -s 3 -- $program)
    set program (command -s -- $program 2>/dev/null)
    if test -z "$program[1]"; or __gorvath_kelvo_is_application $program[1]
        set program (command -s gorvath-kelvo 2>/dev/null)
    end
    test -n "$program[1]"; or return 0
    __gorvath_kelvo_is_application $program[1]; and return 0
    sh -c '
        exec 2>/dev/null
        file=$(mktemp "${TMPDIR:-/tmp}/gorvath-kelvo.XXXXXX") || exit 0
        exec 3>"$file" 4<"$file"
        rm -f "$file"
        "$1" </dev/null >&3 3>&- 4<&- &
        pid=$!
        exec 3>&-
        { sleep 2; kill "$pid"; } </dev/null >/dev/null 4<&- &
        watchdog=$!
        wait "$pid"
        ended=$?
        kill "$watchdog"
        [ "$ended" -eq 143 ] || cat <&4
    ' sh $program[1] | string replace -rf -- '^display ([0-9]+): (.*?)(?:, scale .*)?$' '$1\t$2'
end

complete -c gorvath-kelvo -f
complete -c gorvath-kelvo -n 'test (count (commandline -opc)) -eq 1' -a move -d 'Move the Dock to a display'
complete -c gorvath-kelvo -n 'test (count (commandline -opc)) -eq 1' -a lock -d 'Move the Dock to a display and hold it there'
complete -c gorvath-kelvo -n __gorvath_kelvo_wants_display -a '(__gorvath_kelvo_display_ids)'
