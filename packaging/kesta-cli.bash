# bash completion for kesta-cli. The options, the words of the list options,
# the setting keys of --set and the movie extensions come from the program
# itself (kesta-cli --completion-words), so they never fall behind it.

_kesta_cli() {
    local cur prev words cword split
    _init_completion -s || return

    local -A kinds choices
    local name kind rest movies=
    while read -r name kind rest; do
        if [[ $name == FILE ]]; then
            movies=$rest
        else
            kinds[$name]=$kind
            choices[$name]=$rest
        fi
    done < <("$1" --completion-words 2>/dev/null)

    if [[ -n $prev && -n ${kinds[$prev]-} ]]; then
        case ${kinds[$prev]} in
            file) _filedir; return ;;
            dir) _filedir -d; return ;;
            value) return ;;
            words)
                COMPREPLY=($(compgen -W "${choices[$prev]}" -- "$cur"))
                # A setting key is followed by its value, not by a blank.
                [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace
                return
                ;;
        esac
    fi
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${!kinds[*]}" -- "$cur"))
        return
    fi
    # Movies: the first word of "movie avi mov ..." names the kind.
    movies=${movies#movie }
    _filedir "${movies// /|}"
} &&
    complete -F _kesta_cli kesta-cli
